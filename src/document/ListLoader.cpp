#include "ListLoader.h"

#include "base/Check.h"
#include "base/FailureGuards.h"
#include "storage/DbErrors.h"
#include "storage/DbQuery.h"

#include <chrono>

namespace quil {
namespace {

// A batch is handed over at this many rows, or earlier when its first row waited this long:
// large enough that the list's notifications cost little, small enough that the window
// repaints between them.
constexpr std::size_t kBatchRows = 4000;
constexpr auto kBatchTime = std::chrono::milliseconds(15);
// The clock is read once in so many rows.
constexpr std::size_t kRowsBetweenClockReads = 64;

} // namespace

ListLoader::ListLoader(std::function<void(const ListRowBatch&)> rowsRead,
                       std::function<void(Outcome)> ended)
    : rowsRead_(std::move(rowsRead)), ended_(std::move(ended)) {}

ListLoader::~ListLoader() {
    if (!IsRunning())
        return;
    stopping_ = true;
    session_->Interrupt();
    Join();
}

void ListLoader::Start(db::Session& session, const ListWhere& where) {
    check::precondition(!IsRunning(), "one list load at a time");
    session_ = &session;
    stopping_ = false;
    batches_.clear();
    outcome_.reset();
    reader_ = std::thread([this, where] { Read(where); });
}

void ListLoader::Read(const ListWhere& where) {
    using Clock = std::chrono::steady_clock;
    Outcome outcome;
    try {
        db::Query query;
        outcome.opened = where.valid
                             ? query.Open(*session_, where.text, where.params, where.Options())
                             : db::RefuseCondition(db::UnbalancedReason());
        HRESULT next = Succeeded(outcome.opened) ? query.MoveNext() : hr::EndOfRowset;
        // A filter refused or stopped by its limits before its first row fails as on a
        // server, where both happen before the first row.
        if (next == hr::CommandTextError)
            outcome.opened = next;
        ListRowBatch batch(where.fields);
        Clock::time_point batchStart;
        while (next == hr::Ok && !stopping_) {
            const std::size_t rows = batch.Rows().size();
            if (rows == 0)
                batchStart = Clock::now();
            batch.Read(query);
            if (rows + 1 >= kBatchRows || ((rows + 1) % kRowsBetweenClockReads == 0 &&
                                           Clock::now() - batchStart >= kBatchTime))
                Queue(std::exchange(batch, ListRowBatch(where.fields)));
            next = query.MoveNext();
        }
        if (!batch.Rows().empty())
            Queue(std::move(batch));
        // A move that fails in the middle of the rows is a failure, not the end of the list.
        if (Succeeded(outcome.opened) && Failed(next))
            outcome.read = next;
        outcome.error = TakeLastErrorRecord();
    } catch (...) {
        // Out of memory, most likely: the rows read so far stay.
        outcome.read = db::FailWithText(hr::Fail, QStringLiteral("the list could not be read"));
        outcome.error = TakeLastErrorRecord();
    }
    // Only now, with the query closed, is the session free for its owner again.
    outcome.stopped = stopping_;
    End(std::move(outcome));
}

void ListLoader::Queue(ListRowBatch&& batch) {
    bool post = false;
    {
        const std::lock_guard lock(mutex_);
        batches_.push_back(std::move(batch));
        post = !std::exchange(posted_, true);
    }
    arrived_.notify_all();
    if (post)
        Post();
}

void ListLoader::End(Outcome outcome) {
    bool post = false;
    {
        const std::lock_guard lock(mutex_);
        outcome_ = std::move(outcome);
        post = !std::exchange(posted_, true);
    }
    arrived_.notify_all();
    if (post)
        Post();
}

void ListLoader::Post() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Only what is there now: rows that keep coming must not keep the event loop from
            // the window. Whatever comes meanwhile posts again.
            std::size_t waiting = 0;
            {
                const std::lock_guard lock(mutex_);
                posted_ = false;
                waiting = batches_.size() + (outcome_ ? 1 : 0);
            }
            RunCommandGuarded([this, waiting] {
                for (std::size_t i = 0; i < waiting && HandOverNext(); ++i) {
                }
            });
        },
        Qt::QueuedConnection);
}

bool ListLoader::HandOverNext() {
    if (!IsRunning())
        return false;
    std::optional<ListRowBatch> batch;
    std::optional<Outcome> outcome;
    {
        const std::lock_guard lock(mutex_);
        if (!batches_.empty()) {
            batch.emplace(std::move(batches_.front()));
            batches_.pop_front();
        } else if (outcome_) {
            outcome = std::exchange(outcome_, std::nullopt);
        } else {
            return false;
        }
    }
    if (!outcome) {
        rowsRead_(*batch);
        return true;
    }
    Join();
    session_ = nullptr;
    if (outcome->error)
        SetLastErrorRecord(*outcome->error);
    else
        ClearLastErrorRecord();
    ended_(std::move(*outcome));
    return false;
}

void ListLoader::Finish() {
    while (IsRunning()) {
        {
            std::unique_lock lock(mutex_);
            arrived_.wait(lock, [this] { return !batches_.empty() || outcome_.has_value(); });
        }
        HandOverNext();
    }
}

void ListLoader::Stop() {
    if (!IsRunning())
        return;
    stopping_ = true;
    session_->Interrupt();
    Finish();
}

void ListLoader::Join() {
    if (reader_.joinable())
        reader_.join();
}

} // namespace quil
