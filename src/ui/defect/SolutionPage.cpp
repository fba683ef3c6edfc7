/*
 * Edits the fix part of a defect: the fixed version and build and the comments, with the found
 * version and build shown next to them, greyed. LoadPage fills all five controls from a record,
 * and SavePage writes back only the three editable ones. The editable controls re-emit their
 * changes as changed(). ReadBuildNumber is shared with the summary page, which reads its found
 * build the same way.
 */
#include "SolutionPage.h"

#include "defects/DefectRecord.h"
#include "ui/common/PageLayout.h"

#include <QLineEdit>
#include <QTextEdit>

namespace quil {

// Surrounding spaces are ignored, and an empty field reads as 0. Otherwise the whole text must be
// a base-10 int: " 42 " gives 42 and "-5" gives -5, while "4x" returns false and leaves value
// unchanged.
bool ReadBuildNumber(const QLineEdit& field, qint32& value) {
    const QString text = field.text().trimmed();
    if (text.isEmpty()) {
        value = 0;
        return true;
    }
    bool whole = false;
    const int number = text.toInt(&whole, 10);
    if (whole)
        value = number;
    return whole;
}

CSolutionPage::CSolutionPage(QWidget* parent)
    : QWidget(parent), foundVersion_(new QLineEdit(this)), foundBuild_(new QLineEdit(this)),
      fixedVersion_(new QLineEdit(this)), fixedBuild_(new QLineEdit(this)),
      comments_(new QTextEdit(this)) {
    setObjectName(QStringLiteral("detailsPage"));
    // Where the defect was found is edited on the summary page; here it is for comparison.
    foundVersion_->setObjectName(QStringLiteral("foundVersion"));
    // Disabled, left out of changed(), and never written by SavePage, so only the summary page's
    // found values reach the record.
    foundVersion_->setEnabled(false);
    foundBuild_->setObjectName(QStringLiteral("foundBuild"));
    foundBuild_->setEnabled(false);
    fixedVersion_->setObjectName(QStringLiteral("fixedVersion"));
    fixedVersion_->setMaxLength(limits::kVersion);
    // Unlike the summary page's found build, this field has no validator, so any text can be
    // typed; SavePage refuses what ReadBuildNumber cannot read.
    fixedBuild_->setObjectName(QStringLiteral("fixedBuild"));
    comments_->setObjectName(QStringLiteral("comments"));
    LayOutFieldsAndText(*this,
                        {{QStringLiteral("Found version:"), foundVersion_},
                         {QStringLiteral("Found build:"), foundBuild_},
                         {QStringLiteral("Fixed version:"), fixedVersion_},
                         {QStringLiteral("Fixed build:"), fixedBuild_}},
                        QStringLiteral("Comments:"), *comments_);

    connect(fixedVersion_, &QLineEdit::textChanged, this, &CSolutionPage::changed);
    connect(fixedBuild_, &QLineEdit::textChanged, this, &CSolutionPage::changed);
    connect(comments_, &QTextEdit::textChanged, this, &CSolutionPage::changed);
}

void CSolutionPage::LoadPage(const DefectRecord& record) {
    foundVersion_->setText(record.foundversion);
    foundBuild_->setText(QString::number(record.FoundBuild));
    fixedVersion_->setText(record.fixedversion);
    fixedBuild_->setText(QString::number(record.FixedBuild));
    comments_->setPlainText(record.Comments);
}

QLineEdit* CSolutionPage::SavePage(DefectRecord& record) {
    qint32 fixedBuild = 0;
    // The build is read first, so a refused field leaves the record unchanged; the view then keeps
    // the user on this page.
    if (!ReadBuildNumber(*fixedBuild_, fixedBuild))
        return fixedBuild_;
    // Texts are capped at the same limits the summary page uses.
    record.Comments = comments_->toPlainText().left(limits::kLongText);
    record.fixedversion = fixedVersion_->text().left(limits::kVersion);
    record.FixedBuild = fixedBuild;
    return nullptr;
}

} // namespace quil
