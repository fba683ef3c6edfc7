#pragma once

#include "document/ConnectionProvider.h"
#include "storage/DbSession.h"

namespace quil::test {

// Hands out one open session, as the document does for the dialogs that edit the database.
class SessionProvider : public ConnectionProvider {
public:
    explicit SessionProvider(db::Session& session) : session_(session) {}
    db::Session& GetConnection() override { return session_; }

private:
    db::Session& session_;
};

} // namespace quil::test
