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
    ScopedCount KeepOpen() override { return keepOpen_.Hold(); }
    int KeepOpenCount() const { return keepOpen_.Count(); }

private:
    db::Session& session_;
    HoldCount keepOpen_;
};

} // namespace quil::test
