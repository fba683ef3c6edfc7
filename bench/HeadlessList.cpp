/*
 * Runs a CDefectDoc without a window by giving it a headless frame, a plain list header, the
 * system clock, local settings and a prompt that answers by itself. The constructor prepares the
 * prompt and settings before it builds the document from them. Open attaches the header only once
 * the database is open. Refresh and Search time one list call each, and the query accessors read
 * back what the list last ran.
 */
#include "HeadlessList.h"

#include "defects/ExportQuery.h"
#include "document/DefectDoc.h"
#include "storage/EngineVersion.h"

#include <chrono>

namespace quil::bench {

HeadlessList::HeadlessList() {
    // A measurement never compacts or converts the file it measures.
    prompt_.SetAnswer(mb::YesNoCancel, answer::No);
    prompt_.SetAnswer(mb::YesNo, answer::No);
    // Set before the document is constructed, so the document has the value from the start.
    settings_.engineSortsLongTexts = CheckEngineVersion();
    settings_.mail.method = MailMethod::SystemMail;
    document_ = std::make_unique<CDefectDoc>(frame_, clock_, settings_, prompt_);
}

HeadlessList::~HeadlessList() {
    // Destroys the document in the destructor body, before the frame, header, clock, settings and
    // prompt it was built with.
    document_.reset();
}

bool HeadlessList::Open(const QString& address, const QString& login) {
    if (!document_->OpenDatabase(address, login))
        return false;
    // On a failed open no view is attached and false is returned.
    document_->List().AttachView(&header_);
    return true;
}

double HeadlessList::Refresh() {
    // steady_clock does not jump with wall-clock changes; the duration<double> below converts the
    // ticks to seconds.
    const auto start = std::chrono::steady_clock::now();
    document_->List().Refresh();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

double HeadlessList::Search(const QString& words) {
    const auto start = std::chrono::steady_clock::now();
    document_->List().Search(words);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

int HeadlessList::Rows() const {
    return document_->List().Model().rowCount();
}

QString HeadlessList::ListQueryText() const {
    return document_->List().CurrentQuery().text;
}

QString HeadlessList::ExportQueryText() const {
    // Built from the same where clause as the list query, so QueryParams binds both texts.
    return quil::ExportQueryText(document_->List().CurrentWhere());
}

db::Params HeadlessList::QueryParams() const {
    return document_->List().CurrentWhere().params;
}

} // namespace quil::bench
