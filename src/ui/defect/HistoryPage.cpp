/*
 * Shows a defect's dates and its history log, read only. LoadPage sets the four date labels,
 * leaving a label empty for a date equal to DefectRecord::EmptyDate, then hands the log to
 * ShowHistory. ShowHistory sets two tab stops so that each entry's date, status and user, and
 * comment line up in columns. It then greys the user part of every entry and scrolls to the end of
 * the log.
 */
#include "HistoryPage.h"

#include "defects/DefectRecord.h"
#include "defects/HistoryLog.h"
#include "storage/AutomationDate.h"

#include <QFormLayout>
#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextOption>
#include <QVBoxLayout>

namespace quil {
namespace {

// The history's columns (date, status and user, comment) start at these distances, in
// twips, so that the entries line up.
constexpr int kStatusColumnTwips = 1200;
constexpr int kCommentColumnTwips = 3600;
// A twip is a 1440th of an inch, so at 96 dots per inch the stops fall at 1200 * 96 / 1440 = 80
// and 3600 * 96 / 1440 = 240 pixels.
constexpr int kTwipsPerInch = 1440;

QString DateText(double date) {
    return date == DefectRecord::EmptyDate ? QString() : AutomationDateText(date);
}

QLabel* DateLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

CHistoryPage::CHistoryPage(QWidget* parent)
    : QWidget(parent), opened_(DateLabel(this, "opened")), modified_(DateLabel(this, "modified")),
      closed_(DateLabel(this, "closed")), read_(DateLabel(this, "read")),
      history_(new QTextEdit(this)) {
    setObjectName(QStringLiteral("historyPage"));
    history_->setObjectName(QStringLiteral("history"));
    history_->setReadOnly(true);
    history_->setAcceptRichText(false);
    // Keyboard users can still move through and select the text of a read-only log.
    history_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Opened:"), opened_);
    fields->addRow(QStringLiteral("Modified:"), modified_);
    fields->addRow(QStringLiteral("Closed:"), closed_);
    fields->addRow(QStringLiteral("Read:"), read_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 0);
    layout->addWidget(history_, 1);
}

void CHistoryPage::LoadPage(const DefectRecord& record) {
    opened_->setText(DateText(record.Opened));
    modified_->setText(DateText(record.Modified));
    closed_->setText(DateText(record.Closed));
    read_->setText(DateText(record.lastread));
    ShowHistory(record.History);
}

void CHistoryPage::ShowHistory(const QString& history) {
    // Painting is held off while the text is replaced and greyed, so the unformatted text never
    // shows.
    history_->setUpdatesEnabled(false);
    QTextOption option = history_->document()->defaultTextOption();
    // The horizontal logical DPI converts the twips into the device pixels that QTextOption::Tab
    // expects.
    const qreal dotsPerInch = history_->logicalDpiX();
    option.setTabs(
        {QTextOption::Tab(kStatusColumnTwips * dotsPerInch / kTwipsPerInch, QTextOption::LeftTab),
         QTextOption::Tab(kCommentColumnTwips * dotsPerInch / kTwipsPerInch,
                          QTextOption::LeftTab)});
    // The tab stops are set before the text, so the text is laid out with them from the start.
    history_->document()->setDefaultTextOption(option);
    history_->setPlainText(history);

    // The user who made an entry is the least important part of it.
    QTextCharFormat grey;
    grey.setForeground(QColor(128, 128, 128));
    QTextCursor cursor(history_->document());
    // The parts' start and length index the same string that was just set as plain text.
    for (const HistoryUserPart& part : FindHistoryUserParts(history)) {
        cursor.setPosition(part.start);
        cursor.setPosition(part.start + part.length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(grey);
    }
    // The cursor is moved to the end while updates are off; once repainting is back on,
    // ensureCursorVisible scrolls there.
    history_->moveCursor(QTextCursor::End);
    history_->setUpdatesEnabled(true);
    history_->ensureCursorVisible();
}

} // namespace quil
