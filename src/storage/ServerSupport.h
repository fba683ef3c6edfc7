#pragma once

#include "EngineConnection.h"

#include <QByteArray>
#include <vector>

struct pg_conn;
struct pg_result;

namespace quil::db {

// Parameters as the extended protocol takes them: text form, the server infers each type
// from where the parameter stands.
class ServerParams {
public:
    explicit ServerParams(const Params& params);
    int Count() const { return int(pointers_.size()); }
    const char* const* Values() const { return pointers_.data(); }

private:
    std::vector<QByteArray> texts_;
    std::vector<const char*> pointers_;
};

// The protocol carries texts as C strings: a NUL character would cut one short unseen, so
// a statement or value holding one is refused.
HRESULT RefuseNulCharacters(const QString& sql, const Params& params);

// Reports a server failure as the error record of this thread and returns the result code
// the program reacts to. A user's condition that the server refuses is a command-text error.
HRESULT FailWithServer(pg_conn* handle, const pg_result* result, bool userCondition,
                       const QString& context);

// Runs a text of our own that takes no parameters, such as BEGIN.
HRESULT ExecuteSimple(pg_conn* handle, const char* sql);

} // namespace quil::db
