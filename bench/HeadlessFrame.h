#pragma once

#include "document/DocumentFrame.h"

namespace quil::bench {

// A main frame that is never shown: it stands in for the window the countdowns need, but
// starts no timer, so nothing runs in the background while a list is measured.
class HeadlessFrame : public DocumentFrame {
public:
    bool HasMainWindow() const override { return true; }
    void StartTimer(int, int) override {}
    void StopTimer(int) override {}
    void SetStatusText(const QString& text) override { statusText = text; }
    void NewEntries(bool) override {}
    void DatabaseOpened() override {}
    void BringToFront() override {}
    void PostOptionsCommand() override {}
    void OpenSetupLists(LookupTableEditor&) override {}
    void RegisterHotkey(int) override {}
    bool ShiftKeyDown() const override { return false; }

    QString statusText;
};

} // namespace quil::bench
