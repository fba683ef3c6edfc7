#pragma once

#include "storage/ConnectionProvider.h"
#include "storage/DbSession.h"

namespace quil::test {

// Hands out one open session, as the document does for the dialogs that edit the database,
// and counts the holds that keep it open.
class SessionProvider : public ConnectionProvider {
public:
    explicit SessionProvider(db::Session& session) : session_(session) {}
    db::Session& GetConnection() override { return session_; }
    ScopedCount KeepOpen() override { return ScopedCount(keepOpenCount_); }
    int KeepOpenCount() const { return keepOpenCount_; }

private:
    db::Session& session_;
    int keepOpenCount_ = 0;
};

} // namespace quil::test
