/*
 * Holds a row as typed fields beside their specs, index by index. Every setter rebuilds the whole
 * Field, so value, status and length change together. SetStored routes engine values to the setter
 * for the spec's kind.
 */
#include "DbRecord.h"

namespace quil::db {

// specs_ is declared before fields_, so it is filled before fields_ is sized from it; each field
// starts NULL.
Record::Record(std::vector<FieldSpec> specs) : specs_(std::move(specs)), fields_(specs_.size()) {}

int Record::IndexOf(const QString& column) const {
    for (int i = 0; i < Size(); ++i)
        if (specs_[i].column.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Record::SetInteger(int index, qint64 value) {
    fields_.at(index) = {QVariant(value), FieldStatus::Ok, int(sizeof(qint32))};
}

void Record::SetReal(int index, double value) {
    fields_.at(index) = {QVariant(value), FieldStatus::Ok, int(sizeof(double))};
}

void Record::SetText(int index, const QString& value) {
    const FieldSpec& spec = specs_.at(index);
    QString text = value;
    FieldStatus status = FieldStatus::Ok;
    if (spec.bufferSize > 0) {
        // One byte is kept for the terminating zero. Example: bufferSize 5 gives limit 4; "abcé"
        // is 5 bytes and byte 4 continues é, so the cut moves to 3 and the text becomes "abc",
        // Truncated.
        const int limit = spec.bufferSize - 1;
        QByteArray utf8 = text.toUtf8();
        if (utf8.size() > limit) {
            // Cut at a character boundary so the text stays valid.
            int cut = limit;
            while (cut > 0 && (static_cast<unsigned char>(utf8.at(cut)) & 0xC0) == 0x80)
                --cut;
            text = QString::fromUtf8(utf8.constData(), cut);
            status = FieldStatus::Truncated;
        }
    }
    fields_.at(index) = {QVariant(text), status, int(text.toUtf8().size())};
}

void Record::SetNull(int index) {
    fields_.at(index) = {};
}

void Record::SetStored(int index, const QVariant& stored) {
    if (!stored.isValid() || stored.isNull()) {
        SetNull(index);
        return;
    }
    switch (specs_.at(index).kind) {
    case FieldKind::Integer:
        SetInteger(index, stored.toLongLong());
        break;
    case FieldKind::Real:
        SetReal(index, stored.toDouble());
        break;
    case FieldKind::Text:
        SetText(index, stored.toString());
        break;
    }
}

QVariant Record::BindValue(int index) const {
    const Field& field = fields_.at(index);
    return field.status == FieldStatus::IsNull ? QVariant() : field.value;
}

} // namespace quil::db
