#pragma once

#include "HeadlessFrame.h"
#include "PlainListHeader.h"
#include "base/HeadlessPrompt.h"
#include "document/Clock.h"
#include "storage/EngineConnection.h"
#include "workstation/LocalSettings.h"

#include <QString>
#include <memory>

namespace quil {
class CDefectDoc;
}

namespace quil::bench {

// The defect document as the program runs it, but with no window: opened on a database, a user
// logged in by login name, a list view attached whose list is loaded into the model.
class HeadlessList {
public:
    HeadlessList();
    ~HeadlessList();
    HeadlessList(const HeadlessList&) = delete;
    HeadlessList& operator=(const HeadlessList&) = delete;

    // Opens the database (a file path or a server address) and logs the user in; false when
    // either fails (the reason went to standard error).
    bool Open(const QString& address, const QString& login);
    // Reloads the list; returns the seconds the refresh took.
    double Refresh();
    // Narrows the loaded list with the quick search; the seconds it took.
    double Search(const QString& words);
    int Rows() const;

    // The texts the last refresh would run again: the list query, and the export of the same
    // rows in the same order.
    QString ListQueryText() const;
    QString ExportQueryText() const;
    // The values both texts bind to their parameters (the quick search's words, if any).
    db::Params QueryParams() const;

private:
    HeadlessPrompt prompt_;
    PromptScope promptScope_{prompt_};
    HeadlessFrame frame_;
    PlainListHeader header_;
    SystemClock clock_;
    LocalSettings settings_;
    std::unique_ptr<CDefectDoc> document_;
};

} // namespace quil::bench
