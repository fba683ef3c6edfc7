/*
 * Edits the summary part of a defect: severity and component combos, the found version and build,
 * and the description text. LoadPage fills the controls from a record and the lookup lists, and
 * SavePage writes them back. Each control's change is re-emitted as changed(), including changes
 * made by LoadPage itself, and the view filters those out with its loading flag.
 */
#include "DescriptionPage.h"

#include "SolutionPage.h"
#include "defects/DefectRecord.h"
#include "defects/LookupLists.h"
#include "ui/common/LookupCombo.h"
#include "ui/common/PageLayout.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTextEdit>

namespace quil {

CDescriptionPage::CDescriptionPage(QWidget* parent)
    : QWidget(parent), severity_(new QComboBox(this)), component_(new QComboBox(this)),
      foundVersion_(new QLineEdit(this)), foundBuild_(new QLineEdit(this)),
      description_(new QTextEdit(this)) {
    setObjectName(QStringLiteral("summaryPage"));
    severity_->setObjectName(QStringLiteral("severity"));
    component_->setObjectName(QStringLiteral("component"));
    foundVersion_->setObjectName(QStringLiteral("foundVersion"));
    // SavePage caps the text at the same limit again.
    foundVersion_->setMaxLength(limits::kVersion);
    foundBuild_->setObjectName(QStringLiteral("foundBuild"));
    // Digits only; ten of them still cover every build number the record can hold.
    foundBuild_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,10}")), foundBuild_));
    description_->setObjectName(QStringLiteral("description"));
    LayOutFieldsAndText(*this,
                        {{QStringLiteral("Severity:"), severity_},
                         {QStringLiteral("Component:"), component_},
                         {QStringLiteral("Found version:"), foundVersion_},
                         {QStringLiteral("Found build:"), foundBuild_}},
                        QStringLiteral("Description:"), *description_);

    connect(severity_, &QComboBox::currentIndexChanged, this, &CDescriptionPage::changed);
    connect(component_, &QComboBox::currentIndexChanged, this, &CDescriptionPage::changed);
    connect(foundVersion_, &QLineEdit::textChanged, this, &CDescriptionPage::changed);
    connect(foundBuild_, &QLineEdit::textChanged, this, &CDescriptionPage::changed);
    connect(description_, &QTextEdit::textChanged, this, &CDescriptionPage::changed);
}

void CDescriptionPage::LoadPage(const DefectRecord& record, const LookupLists& lists) {
    FillLookupCombo(*severity_, LookupItems(lists.severities), record.SeverityID);
    FillLookupCombo(*component_, LookupItems(lists.components), record.ComponentID);
    foundVersion_->setText(record.foundversion);
    // Build 0 shows as "0", not as an empty field.
    foundBuild_->setText(QString::number(record.FoundBuild));
    description_->setPlainText(record.Description);
}

QLineEdit* CDescriptionPage::SavePage(DefectRecord& record) {
    qint32 foundBuild = 0;
    // The build is read before anything is written, so a refused field leaves the record wholly
    // unchanged.
    if (!ReadBuildNumber(*foundBuild_, foundBuild))
        return foundBuild_;
    record.Description = description_->toPlainText().left(limits::kLongText);
    // Each combo's selected lookup id goes into the record, with the record's current id passed as
    // the second argument.
    record.SeverityID = SelectedLookupId(*severity_, record.SeverityID);
    record.ComponentID = SelectedLookupId(*component_, record.ComponentID);
    record.foundversion = foundVersion_->text().left(limits::kVersion);
    record.FoundBuild = foundBuild;
    return nullptr;
}

} // namespace quil
