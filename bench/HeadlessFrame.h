#pragma once

#include "document/DocumentFrame.h"

namespace quil::bench {

// A main frame with no window: timers are never started, so nothing runs in the background
// while a list is measured, and the status text is kept for the report.
class HeadlessFrame : public DocumentFrame {
public:
    bool HasMainWindow() const override { return false; }
    void StartTimer(int, int) override {}
    void StopTimer(int) override {}
    void SetStatusText(const QString& text) override { statusText = text; }
    void NewEntries(bool) override {}
    void DatabaseOpened() override {}
    void BringToFront() override {}
    void PostOptionsCommand() override {}
    void OpenSetupLists() override {}
    void RegisterHotkey(int) override {}
    bool ShiftKeyDown() const override { return false; }

    QString statusText;
};

} // namespace quil::bench
