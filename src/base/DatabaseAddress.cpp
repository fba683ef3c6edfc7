#include "base/DatabaseAddress.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace quil {
namespace {

const QString kSchemes[] = {QStringLiteral("postgresql://"), QStringLiteral("postgres://")};

qsizetype SchemeLength(const QString& address) {
    for (const QString& scheme : kSchemes)
        if (address.startsWith(scheme, Qt::CaseInsensitive))
            return scheme.size();
    return 0;
}

QString Decoded(QStringView text) {
    return QUrl::fromPercentEncoding(text.toUtf8());
}

// A server address cut where libpq cuts it. The user part ends at the first "@" that comes
// before any "/", whatever it holds, so the password removed is the one libpq would send.
struct AddressParts {
    QStringView scheme;
    QStringView user; // without the password
    bool hasUser = false;
    QStringView hosts;
    QStringView databaseName;
    bool hasPath = false;
    QStringView query;
    bool hasQuery = false;
};

// Where the user part of what follows the scheme ends: its first "@", when no "/" comes
// before it; else -1, no user.
qsizetype UserPartEnd(QStringView afterScheme) {
    for (qsizetype at = 0; at < afterScheme.size(); ++at) {
        if (afterScheme[at] == QLatin1Char('/'))
            return -1;
        if (afterScheme[at] == QLatin1Char('@'))
            return at;
    }
    return -1;
}

AddressParts Split(const QString& address) {
    AddressParts parts;
    const QStringView whole(address);
    const qsizetype schemeLength = SchemeLength(address);
    parts.scheme = whole.left(schemeLength);
    QStringView rest = whole.mid(schemeLength);

    const qsizetype at = UserPartEnd(rest);
    if (at >= 0) {
        const QStringView userSpec = rest.left(at);
        const qsizetype colon = userSpec.indexOf(QLatin1Char(':'));
        parts.hasUser = true;
        parts.user = colon < 0 ? userSpec : userSpec.left(colon);
        rest = rest.mid(at + 1);
    }

    // Host names end at "/" or "?"; an IPv6 address in brackets holds neither.
    qsizetype end = 0;
    bool inBrackets = false;
    for (; end < rest.size(); ++end) {
        const QChar c = rest[end];
        if (c == QLatin1Char('['))
            inBrackets = true;
        else if (c == QLatin1Char(']'))
            inBrackets = false;
        else if (!inBrackets && (c == QLatin1Char('/') || c == QLatin1Char('?')))
            break;
    }
    parts.hosts = rest.left(end);
    rest = rest.mid(end);
    if (rest.startsWith(QLatin1Char('/'))) {
        parts.hasPath = true;
        const qsizetype question = rest.indexOf(QLatin1Char('?'));
        parts.databaseName = question < 0 ? rest.mid(1) : rest.mid(1, question - 1);
        rest = question < 0 ? QStringView() : rest.mid(question);
    }
    if (rest.startsWith(QLatin1Char('?'))) {
        parts.hasQuery = true;
        parts.query = rest.mid(1);
    }
    return parts;
}

struct Parameter {
    QString key; // decoded
    QString value;
    QStringView raw;
};

QList<Parameter> Parameters(QStringView query) {
    QList<Parameter> found;
    for (const QStringView raw : query.split(QLatin1Char('&'))) {
        const qsizetype equals = raw.indexOf(QLatin1Char('='));
        found.append({Decoded(equals < 0 ? raw : raw.left(equals)),
                      equals < 0 ? QString() : Decoded(raw.mid(equals + 1)), raw});
    }
    return found;
}

bool IsPasswordKey(const QString& key) {
    return key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool IsServerAddress(const QString& address) {
    return SchemeLength(address) > 0;
}

QString DisplayAddress(const QString& address) {
    if (!IsServerAddress(address))
        return address;
    const AddressParts parts = Split(address);
    QString shown = parts.scheme.toString();
    if (parts.hasUser) {
        shown += parts.user;
        shown += QLatin1Char('@');
    }
    QStringList kept;
    for (const Parameter& parameter : Parameters(parts.query))
        if (!IsPasswordKey(parameter.key))
            kept << parameter.raw.toString();
    const QString query = parts.hasQuery && !kept.isEmpty()
                              ? QLatin1Char('?') + kept.join(QLatin1Char('&'))
                              : QString();
    shown += parts.hosts;
    // A password parameter may have held the only "/" before an "@" of the other parameters;
    // without it, that "@" would end a user name and the address would name another user and
    // host. An empty database name is no name, and its "/" keeps the "@" where it was.
    if (parts.hasPath || (!parts.hasUser && UserPartEnd(parts.hosts.toString() + query) >= 0)) {
        shown += QLatin1Char('/');
        shown += parts.databaseName;
    }
    return shown + query;
}

QString ShortDatabaseName(const QString& address) {
    if (!IsServerAddress(address))
        return QFileInfo(address).fileName();
    const AddressParts parts = Split(address);
    QString name = Decoded(parts.databaseName);
    QString hosts = Decoded(parts.hosts);
    QString port;
    QString service;
    // A parameter given in the query wins over the same part written before it.
    for (const Parameter& parameter : Parameters(parts.query)) {
        if (parameter.key == QLatin1String("dbname"))
            name = parameter.value;
        else if (parameter.key == QLatin1String("host"))
            hosts = parameter.value;
        else if (parameter.key == QLatin1String("port"))
            port = parameter.value;
        else if (parameter.key == QLatin1String("service"))
            service = parameter.value;
    }
    if (name.isEmpty())
        name = service;
    if (!port.isEmpty() && !hosts.isEmpty())
        hosts += QLatin1Char(':') + port;
    if (hosts.isEmpty())
        return name.isEmpty() ? DisplayAddress(address) : name;
    if (name.isEmpty())
        return hosts;
    return QStringLiteral("%1 on %2").arg(name, hosts);
}

} // namespace quil
