#pragma once

#include "document/DocumentFixture.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/TrayIconController.h"
#include "workstation/LocalSettings.h"

#include <QApplication>
#include <QTest>
#include <memory>

namespace quil::test {

// A desktop's notification area that shows nothing; it exists or not, as a test says.
class FakeTraySink : public TrayIconSink {
public:
    explicit FakeTraySink(bool exists) : exists_(exists) {}
    void Add(TrayIconKind, const QString&) override { shown_ = true; }
    void Change(TrayIconKind, const QString&) override {}
    void Remove() override { shown_ = false; }
    bool InNotificationArea() const override { return exists_ && shown_; }

private:
    bool exists_;
    bool shown_ = false;
};

// A real main frame with its document on the fixture's database, logged in as Anna.
class MainFrameFixture : public DocumentFixture {
protected:
    // The next frame's tray goes to a notification area that exists or not.
    void UseNotificationArea(bool exists) { traySink_ = std::make_unique<FakeTraySink>(exists); }
    // The next frame and its document ask through this prompt instead of the fixture's; it
    // lives as long as the frame.
    template <typename Prompt> Prompt& AskThrough(std::unique_ptr<Prompt> prompt) {
        Prompt& kept = *prompt;
        framePrompt_ = std::move(prompt);
        return kept;
    }

    void OpenFrame(const QString& login = QStringLiteral("anna")) {
        UserPrompt& prompt = framePrompt_ ? *framePrompt_ : prompt_;
        frame_ = traySink_ ? std::make_unique<CMainFrame>(prompt, TheLocalSettings(),
                                                          std::move(traySink_))
                           : std::make_unique<CMainFrame>(prompt, TheLocalSettings());
        doc_ = new CDefectDoc(*frame_, clock_, TheLocalSettings(), prompt, setup_, frame_.get());
        frame_->SetDocument(doc_);
        ASSERT_TRUE(doc_->OpenDatabase(path_, login));
        frame_->InitialUpdate();
        frame_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
    }

    void Press(QKeyCombination key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame_.get();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }

    QStringList ListColumn(int column) const {
        QStringList texts;
        const DefectListModel& model = doc_->List().Model();
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.Text(row, column);
        return texts;
    }

    std::unique_ptr<TrayIconSink> traySink_;
    std::unique_ptr<UserPrompt> framePrompt_;
    std::unique_ptr<CMainFrame> frame_;
    CDefectDoc* doc_ = nullptr;
};

} // namespace quil::test
