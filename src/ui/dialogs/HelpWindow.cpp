/*
 * Shows the Markdown user guide, read from the resources, beside a contents tree, with back and
 * forward history and a find field. When the window is built, IndexHeadings walks the rendered
 * document, names each heading with AnchorOf and fills the tree and a list of heading texts and
 * anchors. GoTo, called from the tree, from section links and from ShowSection, moves to an anchor
 * and records the place left in visited_, while Retrace moves places between visited_ and
 * retraced_ for the two history steps. FitPictures scales images to the viewport's width and runs
 * again on every viewport resize through the event filter. ShowUserGuide keeps a single window for
 * every caller and opens it at a section.
 */
#include "HelpWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quil {
namespace {

const QUrl kGuide(QStringLiteral("qrc:/help/USER-GUIDE.md"));

// The anchor of a heading as Markdown renderers make it: lower case, letters, digits, blanks and
// hyphens kept, blanks turned into hyphens.
QString AnchorOf(const QString& heading) {
    // Example: "Open a Database!" becomes "open a database!", then "open a database", then
    // "open-a-database"; two blanks in a row give two hyphens.
    QString anchor = heading.toLower();
    anchor.remove(QRegularExpression(QStringLiteral("[^\\w\\- ]")));
    anchor.replace(QLatin1Char(' '), QLatin1Char('-'));
    return anchor;
}

// A step through the sections visited: its key works anywhere in the window, at once.
QAction* HistoryStep(QStyle::StandardPixmap icon, const QString& name, const QKeySequence& key,
                     QWidget* window) {
    // Added to the window, so its key works though it sits in no menu; it stays disabled until
    // there is history to step through.
    auto* step = new QAction(window->style()->standardIcon(icon), name, window);
    // The tooltip shows the key as the platform writes it, such as "Back (Alt+Left)".
    step->setToolTip(name + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                     QLatin1Char(')'));
    step->setShortcut(key);
    step->setEnabled(false);
    window->addAction(step);
    return step;
}

QToolButton* ButtonFor(QAction* action, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setDefaultAction(action);
    return button;
}

} // namespace

CHelpWindow::CHelpWindow(QWidget* parent)
    : QDialog(parent), contents_(new QTreeWidget(this)), browser_(new QTextBrowser(this)),
      back_(HistoryStep(QStyle::SP_ArrowBack, QStringLiteral("Back"),
                        QKeySequence(Qt::ALT | Qt::Key_Left), this)),
      forward_(HistoryStep(QStyle::SP_ArrowForward, QStringLiteral("Forward"),
                           QKeySequence(Qt::ALT | Qt::Key_Right), this)),
      find_(new QLineEdit(this)), notFound_(new QLabel(QStringLiteral("Not found"), this)) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Quillon Help"));
    setWindowFlag(Qt::Window);
    find_->setObjectName(QStringLiteral("findInGuide"));
    find_->setPlaceholderText(QStringLiteral("Find in the guide (Ctrl+F)"));
    find_->setClearButtonEnabled(true);
    notFound_->setObjectName(QStringLiteral("notFound"));
    notFound_->hide();
    contents_->setObjectName(QStringLiteral("contents"));
    contents_->setHeaderHidden(true);
    browser_->setObjectName(QStringLiteral("guide"));
    // The source is read as Markdown. IndexHeadings and FitPictures below need the loaded
    // document, so they come after this.
    browser_->setSource(kGuide, QTextDocument::MarkdownResource);
    IndexHeadings();
    FitPictures();

    auto* bar = new QHBoxLayout;
    bar->addWidget(ButtonFor(back_, QStringLiteral("back"), this));
    bar->addWidget(ButtonFor(forward_, QStringLiteral("forward"), this));
    bar->addStretch(1);
    bar->addWidget(notFound_);
    bar->addWidget(find_, 2);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(contents_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    // The contents start at 220 pixels and the text at 640; the text takes any extra width.
    splitter->setSizes({220, 640});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
    // Beside the main window on a large screen, within a small or scaled one.
    const QRect screenRoom = screen()->availableGeometry();
    // Example: a 1280x800 free area gives 900x640; an 800x600 one gives 720x540.
    resize(std::min(900, screenRoom.width() * 9 / 10), std::min(640, screenRoom.height() * 9 / 10));

    connect(back_, &QAction::triggered, this, [this] { Retrace(visited_, retraced_); });
    connect(forward_, &QAction::triggered, this, [this] { Retrace(retraced_, visited_); });
    // A link to a section goes there as the contents do; any other opens outside.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // A link such as "#backups" has a fragment and no path, so it goes to that section; a web
        // address, or a link with a path and a fragment, opens outside.
        if (link.fragment().isEmpty() || !link.path().isEmpty())
            QDesktopServices::openUrl(link);
        else
            GoTo(link.fragment());
    });
    connect(contents_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { GoTo(item->data(0, Qt::UserRole).toString()); });
    connect(contents_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { GoTo(item->data(0, Qt::UserRole).toString()); });
    connect(find_, &QLineEdit::returnPressed, this, &CHelpWindow::FindNext);
    // Any edit of the search words hides "Not found" until the next search.
    connect(find_, &QLineEdit::textChanged, notFound_, &QWidget::hide);
    auto* findKey = new QAction(this);
    findKey->setShortcut(QKeySequence::Find);
    connect(findKey, &QAction::triggered, this, [this] {
        find_->setFocus(Qt::ShortcutFocusReason);
        find_->selectAll();
    });
    addAction(findKey);
    // The viewport is watched because it is what resizes when the window or the splitter changes.
    browser_->viewport()->installEventFilter(this);
}

void CHelpWindow::IndexHeadings() {
    QTextDocument* document = browser_->document();
    QTreeWidgetItem* chapter = nullptr;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        // Level 0 is ordinary text, not a heading.
        if (level == 0)
            continue;
        const QString anchor = AnchorOf(block.text());
        QTextCursor cursor(block);
        // The heading's whole text gets the anchor name, so scrollToAnchor can find the heading by
        // the name AnchorOf made.
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat named;
        named.setAnchor(true);
        named.setAnchorNames({anchor});
        cursor.mergeCharFormat(named);
        // Kept in document order, so ShowSection finds the first heading with a given text.
        headings_.append({block.text(), anchor});
        // The title stands for the start; sections and their parts below it.
        auto* item =
            level <= 2 || !chapter ? new QTreeWidgetItem(contents_) : new QTreeWidgetItem(chapter);
        if (level <= 2)
            chapter = item;
        item->setText(0, block.text());
        item->setData(0, Qt::UserRole, anchor);
        // Two headings with the same text share an anchor, and the later one's item replaces the
        // earlier one here.
        itemOfAnchor_.insert(anchor, item);
    }
    contents_->expandAll();
}

void CHelpWindow::ShowSection(const QString& heading) {
    for (const auto& [text, anchor] : headings_) {
        if (text == heading) {
            GoTo(anchor);
            return;
        }
    }
    // An unknown section falls back to the first heading; with no headings it goes to a null
    // anchor.
    GoTo(headings_.isEmpty() ? QString() : headings_.front().second);
}

CHelpWindow::Place CHelpWindow::Here() const {
    return {shownAnchor_, browser_->verticalScrollBar()->value()};
}

void CHelpWindow::GoTo(const QString& anchor) {
    // shownAnchor_ is null only before the first GoTo or after going to a null anchor, so no empty
    // starting place is recorded. A new visit clears retraced_, as a browser drops its forward
    // list.
    if (!shownAnchor_.isNull()) {
        visited_.append(Here());
        retraced_.clear();
    }
    shownAnchor_ = anchor;
    for (QTextBlock block = browser_->document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0 && AnchorOf(block.text()) == anchor) {
            // Finding goes on from the section shown.
            browser_->setTextCursor(QTextCursor(block));
            break;
        }
    }
    browser_->scrollToAnchor(anchor);
    ShowInContents(anchor);
    UpdateHistoryButtons();
}

void CHelpWindow::Retrace(QList<Place>& from, QList<Place>& to) {
    if (from.isEmpty())
        return;
    // The place left goes to the other list, so the step can be stepped back again.
    to.append(Here());
    const Place place = from.takeLast();
    shownAnchor_ = place.anchor;
    // The exact scroll position is restored, not just the section's top; the text cursor is not
    // moved.
    browser_->verticalScrollBar()->setValue(place.scrolled);
    ShowInContents(place.anchor);
    UpdateHistoryButtons();
}

void CHelpWindow::UpdateHistoryButtons() {
    back_->setEnabled(!visited_.isEmpty());
    forward_->setEnabled(!retraced_.isEmpty());
}

void CHelpWindow::ShowInContents(const QString& anchor) {
    if (QTreeWidgetItem* item = itemOfAnchor_.value(anchor))
        contents_->setCurrentItem(item);
}

void CHelpWindow::FindNext() {
    const QString words = find_->text().trimmed();
    // Empty words search nothing and leave "Not found" as it was.
    if (words.isEmpty())
        return;
    // find searches forward from the text cursor; only a second miss, after starting again from
    // the top, shows "Not found".
    bool found = browser_->find(words);
    if (!found) {
        // From the top again, as a reader expects after the end.
        browser_->moveCursor(QTextCursor::Start);
        found = browser_->find(words);
    }
    notFound_->setVisible(!found);
}

bool CHelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == browser_->viewport() && event->type() == QEvent::Resize)
        FitPictures();
    // The event is passed on unchanged, so the viewport still handles its own resize.
    return QDialog::eventFilter(watched, event);
}

void CHelpWindow::FitPictures() {
    QTextDocument* document = browser_->document();
    // A little less than the text's width, so that no picture alone calls for a scroll bar.
    const qreal room = browser_->viewport()->width() - 2 * document->documentMargin() - 8;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            if (!part.charFormat().isImageFormat())
                continue;
            QTextImageFormat picture = part.charFormat().toImageFormat();
            const QString name = picture.name();
            // Each picture's size is read once and cached by name, an empty size for one that
            // cannot be read included.
            if (!pictureSizes_.contains(name)) {
                // A name such as "pictures/a.png" resolves against the guide to the path
                // /help/pictures/a.png, read as the resource ":/help/pictures/a.png".
                const QUrl source = kGuide.resolved(QUrl(name));
                pictureSizes_.insert(name, QImageReader(QLatin1Char(':') + source.path()).size());
            }
            const QSize made = pictureSizes_.value(name);
            // A picture whose size could not be read keeps its format as it is.
            if (made.isEmpty())
                continue;
            // Never wider than the picture itself, and never narrower than 80 even in a narrow
            // viewport. Example: a 1200x600 picture in 584 pixels of room becomes 584x292.
            const qreal width = std::min<qreal>(made.width(), std::max<qreal>(room, 80));
            picture.setWidth(width);
            picture.setHeight(width * made.height() / made.width());
            QTextCursor cursor(document);
            cursor.setPosition(part.position());
            cursor.setPosition(part.position() + part.length(), QTextCursor::KeepAnchor);
            // The picture's fragment gets the resized format in place of the old one.
            cursor.setCharFormat(picture);
        }
    }
}

void ShowUserGuide(QWidget* parent, const QString& section) {
    // The QPointer turns null once the window is destroyed, so the next call makes a new one; the
    // parent given on the call that makes it owns it.
    static QPointer<CHelpWindow> window;
    if (!window)
        window = new CHelpWindow(parent);
    window->show();
    window->raise();
    window->activateWindow();
    window->ShowSection(section);
}

} // namespace quil
