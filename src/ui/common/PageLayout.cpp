/*
 * Builds a form page from labelled fields and a long text field, making the caption the text's
 * buddy so that the caption's mnemonic moves the focus into the text.
 */
#include "PageLayout.h"

#include "TabLeavesField.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quil {

void LayOutFieldsAndText(QWidget& page, const std::vector<std::pair<QString, QWidget*>>& fields,
                         const QString& textCaption, QTextEdit& text) {
    text.setAcceptRichText(false);
    text.setLineWrapMode(QTextEdit::WidgetWidth);
    TabLeavesField::Install(text);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const auto& [label, field] : fields)
        form->addRow(label, field);
    auto* column = new QVBoxLayout;
    auto* caption = new QLabel(textCaption, &page);
    caption->setBuddy(&text);
    column->addWidget(caption);
    column->addWidget(&text, 1);
    auto* layout = new QHBoxLayout(&page);
    // Factor 0 keeps the form at its own width, and the text column takes all the rest.
    layout->addLayout(form, 0);
    layout->addLayout(column, 1);
}

} // namespace quil
