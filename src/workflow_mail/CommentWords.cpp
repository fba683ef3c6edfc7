#include "CommentWords.h"

#include <QByteArray>
#include <QList>

namespace quil {

int CountCommentWords(const QString& comment) {
    // Bytes, not characters: a word of one letter outside ASCII already counts.
    const QList<QByteArray> pieces = comment.toUtf8().split(' ');
    int words = 0;
    for (const QByteArray& piece : pieces)
        if (piece.size() >= 2)
            ++words;
    return words;
}

} // namespace quil
