#pragma once

#include <QString>
#include <QVariant>
#include <vector>

namespace quil::db {

enum class FieldKind { Integer, Real, Text };

// As the engine reports a field: present, empty (NULL), or cut to its buffer.
enum class FieldStatus { Ok, IsNull, Truncated };

struct FieldSpec {
    QString column;
    FieldKind kind = FieldKind::Integer;
    // Text buffer size in bytes including the terminating zero; longer texts are cut.
    int bufferSize = 0;
};

struct Field {
    QVariant value; // qint64, double or QString; invalid while NULL
    FieldStatus status = FieldStatus::IsNull;
    int length = 0; // bytes of the value as held (UTF-8 for texts)
};

// A row read into typed fields with their status and length, or a row to be written.
class Record {
public:
    Record() = default;
    explicit Record(std::vector<FieldSpec> specs);

    int Size() const { return static_cast<int>(specs_.size()); }
    const FieldSpec& Spec(int index) const { return specs_.at(index); }
    int IndexOf(const QString& column) const; // -1 when absent

    const Field& At(int index) const { return fields_.at(index); }
    qint64 Integer(int index) const { return fields_.at(index).value.toLongLong(); }
    double Real(int index) const { return fields_.at(index).value.toDouble(); }
    QString Text(int index) const { return fields_.at(index).value.toString(); }
    bool IsNull(int index) const { return fields_.at(index).status == FieldStatus::IsNull; }

    void SetInteger(int index, qint64 value);
    void SetReal(int index, double value);
    // Cuts the text to the field's buffer, as the engine does on read.
    void SetText(int index, const QString& value);
    void SetNull(int index);
    // Takes a value as stored by the engine (any type), converting to the field's kind.
    void SetStored(int index, const QVariant& stored);

    // The value to bind when writing the field.
    QVariant BindValue(int index) const;

private:
    std::vector<FieldSpec> specs_;
    std::vector<Field> fields_;
};

} // namespace quil::db
