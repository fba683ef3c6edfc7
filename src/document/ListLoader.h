#pragma once

#include "ListRowBatch.h"
#include "base/ErrorRecord.h"
#include "base/HResult.h"
#include "defects/ListQuery.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quil {

namespace db {
class Session;
}

// Reads the rows of a list query on a thread of its own and hands them over on the thread
// that started it, in batches of a few thousand rows or of what arrived within ~15 ms, so the
// window is drawn and answers while a long list arrives. The session is lent to the reading
// thread for the whole load: its owner uses it again only once Finish or Stop has returned,
// or the end was handed over.
class ListLoader : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        HRESULT opened = hr::Ok;          // the query; no row was handed over when it failed
        HRESULT read = hr::Ok;            // a move that failed after some rows were read
        bool stopped = false;             // Stop ended it: the rows handed over are all there is
        std::optional<ErrorRecord> error; // the engine's word on the failure
    };
    // rowsRead receives each batch in the order read; ended the outcome, once, after the last
    // batch, with the engine's word as this thread's error record. Both run on the thread that
    // started the load, from its event loop or from within Finish and Stop.
    ListLoader(std::function<void(const ListRowBatch&)> rowsRead,
               std::function<void(Outcome)> ended);
    // A load still running is stopped; nothing more is handed over.
    ~ListLoader() override;
    ListLoader(const ListLoader&) = delete;
    ListLoader& operator=(const ListLoader&) = delete;

    // Reads the query, read only (the filter is a user's condition), on the session.
    void Start(db::Session& session, const ListWhere& where);
    bool IsRunning() const { return session_ != nullptr; }
    // Hands over the rest of the rows and the end, waiting for them.
    void Finish();
    // Asks the engine to stop the query, even one still waiting for its first row, then hands
    // over the rows read until then and the end.
    void Stop();

private:
    // On the reading thread.
    void Read(const ListWhere& where);
    void Queue(ListRowBatch&& batch);
    void End(Outcome outcome);
    void Post();
    // On the starting thread: hands over one batch, or the end once every batch is; false
    // when there was nothing yet.
    bool HandOverNext();
    void Join();

    std::function<void(const ListRowBatch&)> rowsRead_;
    std::function<void(Outcome)> ended_;
    db::Session* session_ = nullptr;
    std::thread reader_;
    std::atomic<bool> stopping_{false};

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<ListRowBatch> batches_;
    std::optional<Outcome> outcome_;
    bool posted_ = false;
};

} // namespace quil
