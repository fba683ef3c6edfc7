#pragma once

#include <QString>
#include <utility>
#include <vector>

class QTextEdit;
class QWidget;

namespace quil {

// Lays out a form page: the labelled fields on the left, and the page's long text with its
// caption taking the rest of the room on the right. The text gets plain text, wrapped at the
// window's edge.
void LayOutFieldsAndText(QWidget& page, const std::vector<std::pair<QString, QWidget*>>& fields,
                         const QString& textCaption, QTextEdit& text);

} // namespace quil
