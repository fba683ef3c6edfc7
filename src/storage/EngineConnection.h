#pragma once

#include "UserCondition.h"
#include "base/HResult.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace quil::db {

using Params = std::vector<QVariant>;

// What differs between the engines where the layers above must write a text themselves.
struct EngineTraits {
    bool server = false;
    // Compares two values so that NULL equals NULL, as the optimistic check needs.
    QString nullSafeEquals;
};

// What a value of the current row is, as Cursor::Value would give it: a text that comes as a
// blob or in a type the engine has no number for included.
enum class ValueType { Null, Integer, Real, Text };

// The rows of one statement, read forward once.
class Cursor {
public:
    virtual ~Cursor() = default;
    // Moves to the next row (the first, after opening); hr::EndOfRowset past the last.
    virtual HRESULT MoveNext() = 0;
    virtual int ParameterCount() const = 0;
    virtual int ColumnCount() const = 0;
    virtual QString ColumnName(int column) const = 0;
    virtual QString ColumnDeclaredType(int column) const = 0;
    virtual QVariant Value(int column) const = 0;
    virtual ValueType Type(int column) const = 0;
    virtual qint64 Integer(int column) const = 0;
    virtual double Real(int column) const = 0;
    virtual QByteArrayView Utf8(int column) const = 0;
};

// One open connection to a database, file or server.
class EngineConnection {
public:
    virtual ~EngineConnection() = default;
    virtual const EngineTraits& Traits() const = 0;

    virtual HRESULT Execute(const QString& sql, const Params& params) = 0;
    virtual int ChangedRows() const = 0;
    virtual HRESULT LastInsertId(qint32& id) const = 0;

    virtual HRESULT BeginTransaction() = 0;
    virtual HRESULT Commit() = 0;
    virtual void Abort() = 0;
    virtual bool InTransaction() const = 0;

    // readOnly: the text holds a user's condition and may read, nothing else, within the
    // limits of such conditions.
    virtual HRESULT OpenCursor(const QString& sql, const Params& params, bool readOnly,
                               std::unique_ptr<Cursor>& cursor) = 0;
    // Reads a user's condition with the engine's own lexer before a query that holds it runs;
    // hr::CommandTextError (the reason as the error record) for one that steps outside its
    // parentheses, calls a function a condition may not, or recurses.
    virtual HRESULT CheckCondition(const UserCondition& condition) = 0;
    // The column that finds a row of the table again.
    virtual HRESULT RowKey(const QString& table, QString& column) = 0;
    // Asks the engine to stop the statement running on the connection (it then fails); does
    // nothing when none runs. The one call that may come from another thread than the one
    // using the connection, while the connection stays open.
    virtual void Interrupt() = 0;
};

} // namespace quil::db
