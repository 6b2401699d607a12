// qv_make_pdf: writes a Markdown document as an A4 PDF with Qt's text document and PDF
// writer, off-screen.
//
// The document is paginated here rather than by QTextDocument::print, which would add its
// own 2 cm margins inside the writer's: the page of the layout is the text area inside one
// 20 mm margin, and every page is drawn from that same layout. So the page of each heading
// is known before the file is written, which gives the page numbers of the contents list
// and the targets of the bookmarks and of the links from the contents and the references
// ("chapter 4"). Bookmarks and links are appended to the file as an incremental update,
// since the PDF writer itself has no outline and links only to web addresses.
//
// usage: qv_make_pdf <document.md> <picture folder> <title> <out.pdf>
#include "docs/BuildTool.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void Fail(const QString &what) { throw std::runtime_error(what.toStdString()); }

constexpr double kMarginMm = 20;

// The text area of a page in the document's pixels.
struct Page {
    double width = 0;
    double height = 0;
    double pixelsPerMm = 0;
};
// The height a picture may take: a little over half the text area, so that it still shares
// its page with text.
constexpr double kPictureShare = 0.55;
// A chapter starts a new page only when less than this share of the page is left: a page
// break then buys a clean start, while a short chapter shares the page of the one before.
constexpr double kChapterRoom = 0.3;
// A heading keeps at least this many lines of what follows it on its page.
constexpr int kLinesAfterHeading = 3;
const QColor kRule(0x70, 0x70, 0x70);

QRectF BlockRect(QTextDocument &doc, const QTextBlock &block) { return doc.documentLayout()->blockBoundingRect(block); }

// Lays the whole document out again. Qt lays out a change only around it and leaves the
// rest to idle time, which a program without an event loop never has: after a table's
// format changed, blocks before it were found with no lines at all.
void Relayout(QTextDocument &doc)
{
    doc.markContentsDirty(0, doc.characterCount());
    doc.documentLayout()->blockBoundingRect(doc.lastBlock());
}

int PageOf(const Page &page, double y) { return int(std::floor(y / page.height + 1e-6)); }

// The page of a block's first line, by its middle: a line lies whole on one page, while its
// top may lie a rounding below the page's.
int PageOfBlock(QTextDocument &doc, const Page &page, const QTextBlock &block)
{
    const QTextLayout *layout = block.layout();
    const QRectF line = layout && layout->lineCount() > 0 ? layout->lineAt(0).rect() : QRectF();
    return PageOf(page, BlockRect(doc, block).top() + line.center().y());
}

// ---- Pictures ----

void FitPictures(QTextDocument &doc, const QString &pictures, const Page &page)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QImage picture(pictures + u'/' + image.name());
            if (picture.isNull())
                Fail(QStringLiteral("no picture ") + image.name());
            // Handed to the document itself: it would not look for the file on its own.
            doc.addResource(QTextDocument::ImageResource, QUrl(image.name()), picture);
            const double scale = qMin(1.0, qMin(page.width / picture.width(),
                                                kPictureShare * page.height / picture.height()));
            image.setWidth(scale * picture.width());
            image.setHeight(scale * picture.height());
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

bool IsPicture(const QTextBlock &block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            return true;
    return false;
}

// ---- Tables ----

// Thin rules between all cells, a shaded header row that is repeated on every page the
// table runs onto, and a little air in the cells. With collapsed borders Qt draws the rules
// of the cells, not the table's.
void RuleTables(QTextDocument &doc)
{
    const double lineHeight = std::ceil(QFontMetricsF(doc.defaultFont()).lineSpacing());
    const auto frames = doc.rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setBorder(0.75);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(kRule);
        format.setBorderCollapse(true);
        format.setHeaderRowCount(1);
        table->setFormat(format);
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                QTextTableCellFormat rules = cell.format().toTableCellFormat();
                rules.setBorder(0.75);
                rules.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                rules.setBorderBrush(kRule);
                rules.setVerticalAlignment(QTextCharFormat::AlignTop);
                if (row == 0)
                    rules.setBackground(QColor(0xe8, 0xe8, 0xe8));
                cell.setFormat(rules);
                // Lines of one height and baseline in every cell, code or text: Qt moves a
                // row to the next page whole only when no cell's first line fits.
                for (QTextBlock block = cell.firstCursorPosition().block();
                     block.isValid() && block.position() <= cell.lastCursorPosition().position(); block = block.next()) {
                    QTextBlockFormat lines = block.blockFormat();
                    lines.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
                    QTextCursor(block).setBlockFormat(lines);
                }
            }
        }
    }
}

// ---- Code ----

bool IsCode(const QTextCharFormat &format)
{
    return !format.isImageFormat() &&
           (format.fontFixedPitch() ||
            format.font().family() == QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

// A line of a code block: code from end to end, outside lists and tables.
bool IsCodeBlock(const QTextBlock &block)
{
    if (block.blockFormat().hasProperty(QTextFormat::BlockCodeFence) || block.blockFormat().nonBreakableLines())
        return true;
    if (block.textList() || QTextCursor(block).currentTable() || block.begin().atEnd())
        return false;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (!IsCode(it.fragment().charFormat()))
            return false;
    return true;
}

// The inline code spans of the running text and the tables, each as a selection that
// follows the text when something is inserted before it.
std::vector<QTextCursor> CodeSpans(QTextDocument &doc)
{
    std::vector<QTextCursor> spans;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0 || IsCodeBlock(block))
            continue;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!IsCode(fragment.charFormat()))
                continue;
            const int end = fragment.position() + fragment.length();
            if (!spans.empty() && spans.back().position() == fragment.position()) {
                spans.back().setPosition(end, QTextCursor::KeepAnchor);
            } else {
                QTextCursor span(&doc);
                span.setPosition(fragment.position());
                span.setPosition(end, QTextCursor::KeepAnchor);
                spans.push_back(span);
            }
        }
    }
    return spans;
}

double SpanWidth(QTextDocument &doc, const QTextCursor &span)
{
    QTextCursor inside(span);
    inside.setPosition(span.selectionStart() + 1);
    QTextLayout layout(span.selectedText(), inside.charFormat().font().resolve(doc.defaultFont()));
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.naturalTextWidth();
}

// A table column narrower than a code span in it is widened to hold the span on one line.
void WidenCodeColumns(QTextDocument &doc, const std::vector<QTextCursor> &spans)
{
    std::map<QTextTable *, std::map<int, double>> widest;
    for (const QTextCursor &span : spans) {
        QTextTable *table = span.currentTable();
        if (!table)
            continue;
        const QTextLayout *layout = span.block().layout();
        const double width = SpanWidth(doc, span);
        if (layout && layout->lineCount() > 0 && width > layout->lineAt(0).width()) {
            double &column = widest[table][table->cellAt(span).column()];
            column = qMax(column, width);
        }
    }
    for (auto &[table, columns] : widest) {
        QTextTableFormat format = table->format();
        QList<QTextLength> widths = format.columnWidthConstraints();
        widths.resize(table->columns());
        for (auto [column, width] : columns)
            widths[column] = QTextLength(QTextLength::FixedLength, std::ceil(width) + 1);
        format.setColumnWidthConstraints(widths);
        table->setFormat(format);
    }
}

// A code span that a line would break is put on a line of its own by a line break before
// it, so that commands and file names are read, and copied, whole. One longer than its
// line is left to break where it must.
void KeepCodeWhole(QTextDocument &doc)
{
    const std::vector<QTextCursor> spans = CodeSpans(doc);
    WidenCodeColumns(doc, spans);
    Relayout(doc);
    bool moved = true;
    while (moved) {
        moved = false;
        for (const QTextCursor &span : spans) {
            const QTextBlock block = span.block();
            const QTextLayout *layout = block.layout();
            if (!layout || layout->lineCount() < 2)
                continue;
            const QString text = block.text();
            const int start = span.selectionStart() - block.position();
            const QTextLine first = layout->lineForTextPosition(start);
            const QTextLine last = layout->lineForTextPosition(span.selectionEnd() - 1 - block.position());
            if (!first.isValid() || first.lineNumber() == last.lineNumber())
                continue;
            // The break goes before the whole word the span begins, so that an opening
            // bracket or quote stays with it.
            int at = start;
            while (at > first.textStart() && !text.at(at - 1).isSpace())
                --at;
            if (at == first.textStart())
                continue;
            QTextCursor before(&doc);
            before.setPosition(block.position() + at);
            before.insertText(QString(QChar::LineSeparator));
            Relayout(doc);
            moved = true;
        }
    }
}

// ---- Headings and pages ----

// A heading, or a paragraph all in bold that serves as one ("**File**").
bool IsHeading(const QTextBlock &block)
{
    if (block.blockFormat().headingLevel() > 0)
        return true;
    if (block.textList() || QTextCursor(block).currentTable() || block.begin().atEnd())
        return false;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().fontWeight() < QFont::Bold && !it.fragment().text().trimmed().isEmpty())
            return false;
    return true;
}

// Room above the headings, more above a chapter than above a section.
void SpaceHeadings(QTextDocument &doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 0)
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setTopMargin(level == 1 ? 18 : 10);
        format.setBottomMargin(level == 1 ? 6 : 4);
        QTextCursor(block).setBlockFormat(format);
    }
}

// The bottom of what must stay on the page of block: its own bottom and the first lines
// after it. A picture counts whole, with the first line of its caption; a table by its
// header and first row.
double KeptBottom(QTextDocument &doc, const QTextBlock &block, int lines)
{
    double bottom = BlockRect(doc, block).bottom();
    for (QTextBlock next = block.next(); next.isValid() && lines > 0; next = next.next()) {
        if (QTextTable *table = QTextCursor(next).currentTable()) {
            const int row = qMin(1, table->rows() - 1);
            for (int column = 0; column < table->columns(); ++column)
                bottom = qMax(bottom, BlockRect(doc, table->cellAt(row, column).lastCursorPosition().block()).bottom());
            break;
        }
        const QRectF rect = BlockRect(doc, next);
        const QTextLayout *layout = next.layout();
        if (IsPicture(next)) {
            bottom = rect.bottom();
            lines = 1;
        } else if (layout && layout->lineCount() > 0) {
            const int n = qMin(lines, layout->lineCount());
            bottom = rect.top() + layout->lineAt(n - 1).rect().bottom();
            lines -= n;
        }
    }
    return bottom;
}

void BreakBefore(const QTextBlock &block)
{
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(block).setBlockFormat(format);
}

// Moves blocks to the next page where that keeps them together: a chapter heading with
// too little room left on its page, any heading that would end its page, a picture that
// would be parted from its caption.
void Paginate(QTextDocument &doc, const Page &page)
{
    const double lineHeight = QFontMetricsF(doc.defaultFont()).lineSpacing();
    bool moved = true;
    while (moved) {
        moved = false;
        bool title = true;
        for (QTextBlock block = doc.begin(); block.isValid() && !moved; block = block.next()) {
            const int level = block.blockFormat().headingLevel();
            if (level == 1 && title) {
                title = false;
                continue;
            }
            const bool heading = IsHeading(block);
            if ((!heading && !IsPicture(block)) || block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                continue;
            const double top = BlockRect(doc, block).top();
            const int pageIndex = PageOf(page, top);
            if (top - pageIndex * page.height < lineHeight)
                continue; // already at the top of a page
            const double room = (pageIndex + 1) * page.height - top;
            const double needed = KeptBottom(doc, block, heading ? kLinesAfterHeading : 1) - top;
            if ((level == 1 && room < kChapterRoom * page.height) || needed > room) {
                BreakBefore(block);
                Relayout(doc);
                moved = true;
            }
        }
    }
}

// A heading below the document's title. "3. The main window" is chapter 3 and "5.2 MT
// Refresh ..." the second section of chapter 5; a heading may also go without a number.
struct Heading {
    QTextBlock block;
    int level;
    QString title;
    QString text;   // the title without its number
    QString number; // "3", "5.2", or empty
};

// The document's title: its first heading when that is of the top level; none otherwise.
QTextBlock TitleBlock(QTextDocument &doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (const int level = block.blockFormat().headingLevel(); level > 0)
            return level == 1 ? block : QTextBlock();
    return {};
}

// The headings after the document's title, which is its first heading.
std::vector<Heading> Headings(QTextDocument &doc)
{
    static const QRegularExpression numbered(QStringLiteral("^(\\d+(?:\\.\\d+)*)\\.?\\s+(.*)$"));
    std::vector<Heading> headings;
    bool title = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 0)
            continue;
        if (std::exchange(title, false) && level == 1)
            continue;
        const QString text = block.text().simplified();
        // A chapter's number ends in a full stop ("3."), a section's need not ("5.2").
        const auto m = numbered.match(text);
        if (m.hasMatch() && (m.captured(1).contains(u'.') || text.at(m.capturedLength(1)) == u'.'))
            headings.push_back({block, level, text, m.captured(2), m.captured(1)});
        else
            headings.push_back({block, level, text, text, {}});
    }
    return headings;
}

// ---- Contents ----

// The entries of the numbered list after the paragraph "Contents", each with the chapter
// heading it names.
struct ContentsEntry {
    QTextBlock block;
    QTextBlock heading;
};

std::vector<ContentsEntry> FindContents(QTextDocument &doc, const std::vector<Heading> &headings)
{
    std::vector<ContentsEntry> entries;
    QTextBlock block = doc.begin();
    while (block.isValid() && !(block.blockFormat().headingLevel() == 0 && block.text().trimmed() == u"Contents"))
        block = block.next();
    if (!block.isValid())
        return entries;
    QTextList *list = block.next().textList();
    for (block = block.next(); block.isValid() && list && block.textList() == list; block = block.next()) {
        // Blanks and case may differ; the words must not.
        const QString entry = block.text().simplified();
        const Heading *match = nullptr;
        for (const Heading &h : headings)
            if (h.level == 1 && h.text.simplified().compare(entry, Qt::CaseInsensitive) == 0)
                match = &h;
        if (!match)
            Fail(QStringLiteral("the contents entry \"") + entry + QStringLiteral("\" names no chapter heading"));
        entries.push_back({block, match->block});
    }
    return entries;
}

// Each entry gets a tab and a page number, the numbers right-aligned a little after the
// longest entry. The numbers go in as placeholders of the same width first.
void PrepareContents(QTextDocument &doc, const std::vector<ContentsEntry> &entries, const Page &page)
{
    if (entries.empty())
        return;
    double widest = 0;
    for (const ContentsEntry &e : entries)
        if (const QTextLayout *layout = e.block.layout(); layout && layout->lineCount() > 0)
            widest = qMax(widest, layout->lineAt(0).naturalTextWidth());
    const double indent = BlockRect(doc, entries.front().block).left() +
                          entries.front().block.layout()->lineAt(0).x();
    const double stop = qMin(page.width - indent, widest + 14 * page.pixelsPerMm);
    for (const ContentsEntry &e : entries) {
        QTextBlockFormat format = e.block.blockFormat();
        format.setTabPositions({QTextOption::Tab(stop, QTextOption::RightTab)});
        QTextCursor cursor(e.block);
        cursor.setBlockFormat(format);
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(QStringLiteral("\t00"));
    }
    Relayout(doc);
}

// Writes the page of each entry's chapter into it; true when a number changed.
bool NumberContents(QTextDocument &doc, const std::vector<ContentsEntry> &entries, const Page &page)
{
    bool changed = false;
    for (const ContentsEntry &e : entries) {
        const QString number = QString::number(PageOfBlock(doc, page, e.heading) + 1);
        const QString text = e.block.text();
        const int tab = text.lastIndexOf(u'\t');
        if (text.mid(tab + 1) == number)
            continue;
        QTextCursor cursor(e.block);
        cursor.setPosition(e.block.position() + tab + 1);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(number);
        changed = true;
    }
    if (changed)
        Relayout(doc);
    return changed;
}

// ---- Printing ----

// The number of pages of the laid-out document.
int PageCount(QTextDocument &doc, const Page &page)
{
    return qMax(1, int(std::ceil(doc.documentLayout()->documentSize().height() / page.height - 1e-6)));
}

// A paint engine in front of the PDF writer's painter that passes on only what lies on the
// page being printed. Asked for the lines of a page, the text layout also draws the line
// before the first of them when both belong to one paragraph, and the next page's first
// line when its top is the page's bottom edge. The clip hides them on paper, but their text
// would still be in the page, where a search finds it twice. So text passes when its
// baseline lies on the page, a picture when it reaches into the page; rules and shading
// pass, cut by the clip.
class PageFilter : public QPaintEngine {
public:
    // page: the text area, in the target's coordinates without a transform
    PageFilter(QPainter &target, const QRectF &page)
        : QPaintEngine(AllFeatures), target_(target), page_(page)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    // Everything but the clip, which is the target's own.
    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyTransform)
            target_.setTransform(state.transform());
        if (dirty & DirtyPen)
            target_.setPen(state.pen());
        if (dirty & DirtyBrush)
            target_.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin)
            target_.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyFont)
            target_.setFont(state.font());
        if (dirty & DirtyBackground)
            target_.setBackground(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            target_.setBackgroundMode(state.backgroundMode());
        if (dirty & DirtyHints)
            target_.setRenderHints(state.renderHints());
        if (dirty & DirtyOpacity)
            target_.setOpacity(state.opacity());
        if (dirty & DirtyCompositionMode)
            target_.setCompositionMode(state.compositionMode());
    }

    void drawPath(const QPainterPath &path) override { target_.drawPath(path); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (mode == PolylineMode)
            target_.drawPolyline(points, count);
        else
            target_.drawPolygon(points, count, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }
    void drawPixmap(const QRectF &rect, const QPixmap &pixmap, const QRectF &source) override
    {
        if (OnPage(rect))
            target_.drawPixmap(rect, pixmap, source);
    }
    void drawImage(const QRectF &rect, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags flags) override
    {
        if (OnPage(rect))
            target_.drawImage(rect, image, source, flags);
    }
    void drawTextItem(const QPointF &baseline, const QTextItem &text) override
    {
        const QPointF at = target_.transform().map(baseline);
        if (at.y() >= page_.top() && at.y() < page_.bottom())
            target_.drawTextItem(baseline, text);
    }

private:
    bool OnPage(const QRectF &rect) const { return target_.transform().mapRect(rect).intersects(page_); }

    QPainter &target_;
    QRectF page_;
};

// The device of a PageFilter: the PDF writer's measures, the filter as its engine.
class PageDevice : public QPaintDevice {
public:
    PageDevice(const QPdfWriter &writer, PageFilter &filter) : writer_(writer), filter_(filter) {}
    QPaintEngine *paintEngine() const override { return &filter_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return writer_.width();
        case PdmHeight: return writer_.height();
        case PdmWidthMM: return writer_.widthMM();
        case PdmHeightMM: return writer_.heightMM();
        case PdmNumColors: return writer_.colorCount();
        case PdmDepth: return writer_.depth();
        case PdmDpiX: return writer_.logicalDpiX();
        case PdmDpiY: return writer_.logicalDpiY();
        case PdmPhysicalDpiX: return writer_.physicalDpiX();
        case PdmPhysicalDpiY: return writer_.physicalDpiY();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QPdfWriter &writer_;
    PageFilter &filter_;
};

void Print(QTextDocument &doc, QPdfWriter &writer, const Page &page)
{
    const int pages = PageCount(doc, page);
    const double scale = writer.logicalDpiY() / (page.pixelsPerMm * 25.4);
    const QRectF paper = writer.pageLayout().fullRectPixels(writer.resolution());
    const QRectF text = writer.pageLayout().paintRectPixels(writer.resolution());
    // The text area in the writer's pixels, as the pages of the layout are scaled onto it.
    const QRectF area(0, 0, page.width * scale, page.height * scale);
    QPainter painter(&writer);
    for (int index = 0; index < pages; ++index) {
        if (index > 0)
            writer.newPage();
        const QRectF view(0, index * page.height, page.width, page.height);
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        {
            PageFilter filter(painter, area);
            PageDevice device(writer, filter);
            QPainter onPage(&device);
            onPage.setTransform(painter.transform());
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            doc.documentLayout()->draw(&onPage, context);
        }
        painter.restore();
        // The page number, centred in the bottom margin, on documents of more than a page.
        if (pages > 1) {
            painter.save();
            QFont font = doc.defaultFont();
            font.setPointSizeF(9);
            painter.setFont(font);
            const double bottom = paper.height() - text.top(); // the paper's bottom edge
            const QRectF footer(0, text.height(), text.width(), (bottom - text.height()) / 2);
            painter.drawText(footer, Qt::AlignCenter, QString::number(index + 1));
            painter.restore();
        }
    }
}

// ---- Bookmarks and links ----

// What the incremental update needs of the file the writer left: where its cross-reference
// table is, its trailer, its catalog and its pages in order.
struct PdfFile {
    QByteArray bytes;
    qint64 xref = 0;
    int size = 0;
    int root = 0;
    QByteArray info;
    std::map<int, qint64> offsets;
    std::vector<int> pages;

    QByteArray Object(int number) const
    {
        const auto it = offsets.find(number);
        if (it == offsets.end())
            Fail(QStringLiteral("the PDF has no object %1").arg(number));
        const qint64 end = bytes.indexOf("endobj", it->second);
        if (end < 0)
            Fail(QStringLiteral("the PDF object %1 has no end").arg(number));
        return bytes.mid(it->second, end - it->second);
    }
};

int Capture(const QByteArray &text, const char *pattern, const char *what)
{
    const auto m = QRegularExpression(QLatin1String(pattern)).match(QString::fromLatin1(text));
    if (!m.hasMatch())
        Fail(QStringLiteral("the PDF has no ") + QLatin1String(what));
    return m.captured(1).toInt();
}

void CollectPages(const PdfFile &pdf, int node, std::vector<int> &pages, int depth = 0)
{
    if (depth > 32)
        Fail(QStringLiteral("the PDF page tree is too deep"));
    const QByteArray object = pdf.Object(node);
    if (!QRegularExpression(QStringLiteral("/Type\\s*/Pages\\b")).match(QString::fromLatin1(object)).hasMatch()) {
        pages.push_back(node);
        return;
    }
    const qint64 open = object.indexOf('[', object.indexOf("/Kids"));
    const qint64 close = object.indexOf(']', open);
    static const QRegularExpression ref(QStringLiteral("(\\d+)\\s+0\\s+R"));
    for (auto it = ref.globalMatch(QString::fromLatin1(object.mid(open, close - open))); it.hasNext();)
        CollectPages(pdf, it.next().captured(1).toInt(), pages, depth + 1);
}

PdfFile ReadPdf(const QString &path)
{
    PdfFile pdf;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read back ") + path);
    pdf.bytes = file.readAll();
    const qint64 startxref = pdf.bytes.lastIndexOf("startxref");
    const qint64 trailer = pdf.bytes.lastIndexOf("trailer");
    if (startxref < 0 || trailer < 0)
        Fail(QStringLiteral("the PDF has no trailer"));
    const QByteArray tail = pdf.bytes.mid(trailer, startxref - trailer);
    pdf.xref = Capture(pdf.bytes.mid(startxref), "startxref\\s+(\\d+)", "cross-reference offset");
    pdf.size = Capture(tail, "/Size\\s+(\\d+)", "object count");
    pdf.root = Capture(tail, "/Root\\s+(\\d+)\\s+0\\s+R", "catalog");
    if (const auto m = QRegularExpression(QStringLiteral("/Info\\s+(\\d+\\s+0\\s+R)")).match(QString::fromLatin1(tail));
        m.hasMatch())
        pdf.info = m.captured(1).toLatin1();
    // The table: subsections of "first count" followed by 20-byte entries.
    const QList<QByteArray> lines = pdf.bytes.mid(pdf.xref, trailer - pdf.xref).split('\n');
    if (lines.isEmpty() || lines.front().trimmed() != "xref")
        Fail(QStringLiteral("the PDF has no cross-reference table"));
    int number = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() == 2)
            number = fields[0].toInt();
        else if (fields.size() == 3 && fields[2] == "n")
            pdf.offsets[number++] = fields[0].toLongLong();
        else if (fields.size() == 3)
            ++number;
    }
    const int pagesRoot = Capture(pdf.Object(pdf.root), "/Pages\\s+(\\d+)\\s+0\\s+R", "page tree");
    CollectPages(pdf, pagesRoot, pdf.pages);
    return pdf;
}

// A PDF text string: UTF-16 with its byte order mark, written in hex.
QByteArray PdfText(const QString &text)
{
    QByteArray utf16("\xfe\xff", 2);
    for (const QChar c : text) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xff));
    }
    return '<' + utf16.toHex() + '>';
}

// Where a link or a bookmark leads: a page, from 0, and the height on it that comes to the
// top of the window, in points from the bottom of the page, as PDF measures.
struct Destination {
    int page = 0;
    double top = 0;
};

struct Bookmark {
    QString title;
    Destination to;
    std::vector<Bookmark> children;
};

// A link: a rectangle of a page in PDF points, and where it leads.
struct Link {
    int page = 0;
    QRectF rect;
    Destination to;
};

// "[page /XYZ null top null]": the page shown from that height on, at the reader's zoom.
QByteArray DestinationArray(const PdfFile &pdf, const Destination &to, const QString &what)
{
    if (to.page < 0 || to.page >= int(pdf.pages.size()))
        Fail(what + QStringLiteral(" points past the last page"));
    return "[" + QByteArray::number(pdf.pages[to.page]) + " 0 R /XYZ null " +
           QByteArray::number(to.top, 'f', 2) + " null]";
}

// What lies between the brackets of an array, "[12 0 R 14 0 R]".
QByteArray ArrayItems(const QByteArray &array)
{
    const qint64 open = array.indexOf('[');
    const qint64 close = array.lastIndexOf(']');
    return open < 0 || close < open ? QByteArray() : array.mid(open + 1, close - open - 1).trimmed();
}

// Appends the outline of the bookmarks and the link annotations to the file as an
// incremental update: the file written before stays as it is, and readers take the newest
// version of each object, here the catalog that names the outline and the annotation lists
// of the pages with links. With open, a reader shows the outline beside the pages.
void AppendNavigation(const QString &path, const std::vector<Bookmark> &bookmarks, bool open,
                      const std::vector<Link> &links)
{
    if (bookmarks.empty() && links.empty())
        return;
    const PdfFile pdf = ReadPdf(path);
    QByteArray update = "\n";
    std::map<int, qint64> written;
    int next = pdf.size;
    auto write = [&](int number, const QByteArray &body) {
        written[number] = pdf.bytes.size() + update.size();
        update += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    };

    if (!bookmarks.empty()) {
        const int outlines = next++;
        // The items are numbered first, parents before children, so that each can name its
        // neighbours.
        std::function<int(const std::vector<Bookmark> &, int)> writeLevel;
        writeLevel = [&](const std::vector<Bookmark> &items, int parent) {
            std::vector<int> numbers;
            for (size_t i = 0; i < items.size(); ++i)
                numbers.push_back(next++);
            int visible = 0;
            for (size_t i = 0; i < items.size(); ++i) {
                const Bookmark &b = items[i];
                QByteArray body =
                    "<<\n/Title " + PdfText(b.title) + "\n/Parent " + QByteArray::number(parent) + " 0 R\n";
                if (i > 0)
                    body += "/Prev " + QByteArray::number(numbers[i - 1]) + " 0 R\n";
                if (i + 1 < items.size())
                    body += "/Next " + QByteArray::number(numbers[i + 1]) + " 0 R\n";
                const QString what = QStringLiteral("the bookmark \"%1\"").arg(b.title);
                body += "/Dest " + DestinationArray(pdf, b.to, what) + "\n";
                if (!b.children.empty()) {
                    const int first = next;
                    const int count = writeLevel(b.children, numbers[i]);
                    body += "/First " + QByteArray::number(first) + " 0 R\n/Last " +
                            QByteArray::number(first + int(b.children.size()) - 1) + " 0 R\n/Count " +
                            QByteArray::number(count) + "\n";
                    visible += count;
                }
                write(numbers[i], body + ">>");
                ++visible;
            }
            return visible;
        };
        const int first = next;
        const int count = writeLevel(bookmarks, outlines);
        write(outlines, "<<\n/Type /Outlines\n/First " + QByteArray::number(first) + " 0 R\n/Last " +
                            QByteArray::number(first + int(bookmarks.size()) - 1) + " 0 R\n/Count " +
                            QByteArray::number(count) + "\n>>");
        // The catalog again under its own number, now with the outline.
        QByteArray catalog = pdf.Object(pdf.root);
        catalog = catalog.mid(catalog.indexOf("<<"));
        catalog.truncate(catalog.lastIndexOf(">>"));
        write(pdf.root, catalog.trimmed() + "\n/Outlines " + QByteArray::number(outlines) + " 0 R\n" +
                            (open ? "/PageMode /UseOutlines\n" : "") + ">>");
    }

    // The links, one annotation each, added to the annotations their page has: a list of its
    // own, one in the page, or none yet.
    std::map<int, QByteArray> added;
    for (const Link &link : links) {
        const int number = next++;
        const QRectF &r = link.rect;
        QByteArray rect;
        for (const double v : {r.left(), r.top(), r.right(), r.bottom()})
            rect += QByteArray::number(v, 'f', 2) + ' ';
        const QByteArray to = DestinationArray(pdf, link.to, QStringLiteral("a link"));
        write(number, "<<\n/Type /Annot\n/Subtype /Link\n/Rect [" + rect.trimmed() +
                          "]\n/Border [0 0 0]\n/Dest " + to + "\n>>");
        added[link.page] += ' ' + QByteArray::number(number) + " 0 R";
    }
    static const QRegularExpression listed(QStringLiteral("/Annots\\s+(\\d+)\\s+0\\s+R"));
    for (const auto &[index, annotations] : added) {
        const int number = pdf.pages.at(index);
        QByteArray page = pdf.Object(number);
        page = page.mid(page.indexOf("<<")).trimmed();
        if (const auto m = listed.match(QString::fromLatin1(page)); m.hasMatch()) {
            const int list = m.captured(1).toInt();
            write(list, "[" + ArrayItems(pdf.Object(list)) + annotations + " ]");
            continue;
        }
        const qint64 inPage = page.indexOf("/Annots");
        if (inPage >= 0) {
            const qint64 end = page.indexOf(']', inPage) + 1;
            page.replace(inPage, end - inPage,
                         "/Annots [" + ArrayItems(page.mid(inPage, end - inPage)) + annotations + " ]");
        } else {
            page.insert(page.lastIndexOf(">>"), "/Annots [" + annotations + " ]\n");
        }
        write(number, page);
    }

    const qint64 xref = pdf.bytes.size() + update.size();
    update += "xref\n";
    for (auto it = written.begin(); it != written.end();) {
        // One subsection per run of consecutive numbers.
        auto end = it;
        int expected = it->first;
        while (end != written.end() && end->first == expected) {
            ++end;
            ++expected;
        }
        update += QByteArray::number(it->first) + ' ' + QByteArray::number(expected - it->first) + '\n';
        for (; it != end; ++it)
            update += QByteArray::number(it->second).rightJustified(10, '0') + " 00000 n \n";
    }
    update += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Root " + QByteArray::number(pdf.root) + " 0 R\n";
    if (!pdf.info.isEmpty())
        update += "/Info " + pdf.info + "\n";
    update += "/Prev " + QByteArray::number(pdf.xref) + "\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";

    QFile file(path);
    if (!file.open(QIODevice::Append) || file.write(update) != update.size() || !file.flush())
        Fail(QStringLiteral("cannot append the bookmarks and links to ") + path);
}

// The laid-out document on the PDF's sheets: a page of the layout is the text area of a
// sheet, and PDF measures in points up from the sheet's bottom-left corner.
class Sheets {
public:
    Sheets(const Page &page, const QPageLayout &layout)
        : page_(page), paper_(layout.fullRectPoints()), text_(layout.paintRectPoints())
    {
    }

    // The top of a heading: its page and the top of its first line there.
    Destination To(QTextDocument &doc, const QTextBlock &heading) const
    {
        const int index = PageOfBlock(doc, page_, heading);
        const double line = BlockRect(doc, heading).top() + heading.layout()->lineAt(0).y();
        const double y = qMax(line, index * page_.height);
        return {index, At(index, {0, y}).y()};
    }

    // A link over a rectangle of the document, on the page that holds its middle.
    Link Over(const QRectF &rect, const Destination &to) const
    {
        const int index = PageOf(page_, rect.center().y());
        return {index, QRectF(At(index, rect.bottomLeft()), At(index, rect.topRight())), to};
    }

private:
    QPointF At(int index, QPointF point) const
    {
        const double points = 72.0 / 25.4 / page_.pixelsPerMm;
        return {text_.left() + point.x() * points,
                paper_.height() - text_.top() - (point.y() - index * page_.height) * points};
    }

    Page page_;
    QRectF paper_;
    QRectF text_;
};

// The headings from index on that lie below level, each with the deeper ones after it as its
// children.
std::vector<Bookmark> Nest(QTextDocument &doc, const Sheets &sheets, const std::vector<Heading> &headings,
                           size_t &index, int level)
{
    std::vector<Bookmark> items;
    while (index < headings.size() && headings[index].level > level) {
        const Heading &h = headings[index++];
        Bookmark b{h.title, sheets.To(doc, h.block), {}};
        b.children = Nest(doc, sheets, headings, index, h.level);
        items.push_back(std::move(b));
    }
    return items;
}

// A stretch of text that leads to a heading.
struct LinkSpan {
    int start;
    int end;
    QTextBlock target;
};

// The heading of that name inside a chapter or a section, with or without its number, a
// paragraph in bold too.
QTextBlock NamedHeading(const Heading &part, const QString &name)
{
    static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d+)*\\.?\\s+"));
    for (QTextBlock block = part.block.next(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level > 0 && level <= part.level)
            break;
        const QString text = block.text().simplified();
        if (IsHeading(block) && (!text.compare(name.simplified(), Qt::CaseInsensitive) ||
                                 !QString(text).remove(number).compare(name.simplified(), Qt::CaseInsensitive)))
            return block;
    }
    return {};
}

// The references of the running text to a chapter or a section by its number: "chapter 4",
// "section 5.14". One that goes on with a quoted name, "chapter 3, "Period Selection"",
// leads to the heading of that name in the chapter. A number that no heading has is
// reported and left as text.
std::vector<LinkSpan> References(QTextDocument &doc, const std::vector<Heading> &headings)
{
    static const QRegularExpression reference(
        QStringLiteral("\\b(?:chapter|section)\\s+(\\d+(?:\\.\\d+)*)\\b"
                       "(,\\s*[\"\u201c]([^\"\u201d]+)[\"\u201d])?"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<LinkSpan> spans;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (IsHeading(block) || IsCodeBlock(block))
            continue;
        for (auto it = reference.globalMatch(block.text()); it.hasNext();) {
            const auto m = it.next();
            QTextCursor at(&doc);
            at.setPosition(block.position() + m.capturedStart() + 1);
            if (IsCode(at.charFormat()))
                continue;
            const auto heading = std::find_if(headings.begin(), headings.end(),
                                              [&](const Heading &h) { return h.number == m.captured(1); });
            if (heading == headings.end()) {
                std::fprintf(stderr, "qv_make_pdf: \"%s\" names no heading; it is left without a link\n",
                             qPrintable(m.captured()));
                continue;
            }
            LinkSpan span{block.position() + int(m.capturedStart()), block.position() + int(m.capturedEnd(1)),
                          heading->block};
            if (m.hasCaptured(3))
                if (const QTextBlock named = NamedHeading(*heading, m.captured(3)); named.isValid()) {
                    span.end = block.position() + int(m.capturedEnd());
                    span.target = named;
                }
            spans.push_back(span);
        }
    }
    return spans;
}

// The rectangles of the lines a stretch of text lies on, in the document's pixels.
std::vector<QRectF> LineRects(QTextDocument &doc, int start, int end)
{
    std::vector<QRectF> rects;
    for (QTextBlock block = doc.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const QTextLayout *layout = block.layout();
        const QPointF origin = BlockRect(doc, block).topLeft();
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int from = qMax(start - block.position(), line.textStart());
            const int to = qMin(end - block.position(), line.textStart() + line.textLength());
            if (from >= to)
                continue;
            const double left = line.cursorToX(from);
            const double right = line.cursorToX(to);
            rects.emplace_back(origin.x() + left, origin.y() + line.y(), right - left, line.height());
        }
    }
    return rects;
}

// The links of the document: each contents entry, with its page number, and each reference
// to a chapter or a section.
std::vector<Link> Links(QTextDocument &doc, const Sheets &sheets, const std::vector<ContentsEntry> &contents,
                        const std::vector<Heading> &headings)
{
    std::vector<LinkSpan> spans = References(doc, headings);
    for (const ContentsEntry &e : contents)
        spans.push_back({e.block.position(), e.block.position() + e.block.length() - 1, e.heading});
    std::vector<Link> links;
    for (const LinkSpan &span : spans) {
        const Destination to = sheets.To(doc, span.target);
        for (const QRectF &rect : LineRects(doc, span.start, span.end))
            links.push_back(sheets.Over(rect, to));
    }
    return links;
}

void Write(QTextDocument &doc, const QString &pictures, const QString &title, const QString &out)
{
    const QPageLayout pageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                 QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    Page page;
    page.pixelsPerMm = QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 25.4;
    page.width = pageLayout.paintRect(QPageLayout::Millimeter).width() * page.pixelsPerMm;
    page.height = pageLayout.paintRect(QPageLayout::Millimeter).height() * page.pixelsPerMm;

    doc.setDocumentMargin(0);
    doc.setUseDesignMetrics(true);
    doc.setPageSize(QSizeF(page.width, page.height));
    FitPictures(doc, pictures, page);
    RuleTables(doc);
    SpaceHeadings(doc);
    Relayout(doc);
    KeepCodeWhole(doc);

    const std::vector<Heading> headings = Headings(doc);
    const std::vector<ContentsEntry> contents = FindContents(doc, headings);
    PrepareContents(doc, contents, page);
    // The numbers have the width of the placeholders, so they move nothing; a second round
    // is there for a chapter that moved all the same.
    for (int round = 0; round < 3; ++round) {
        Paginate(doc, page);
        if (!NumberContents(doc, contents, page))
            break;
    }

    {
        QPdfWriter writer(out);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Quorvel"));
        writer.setPageLayout(pageLayout);
        Print(doc, writer, page);
    }
    if (QFile(out).size() == 0)
        Fail(QStringLiteral("nothing written to ") + out);
    const Sheets sheets(page, pageLayout);
    size_t first = 0;
    // A document with chapters opens with its outline shown; in a short one of a few sections
    // the bookmarks are there but keep out of the way.
    const bool chapters =
        std::any_of(headings.begin(), headings.end(), [](const Heading &h) { return h.level == 1; });
    std::vector<Bookmark> bookmarks = Nest(doc, sheets, headings, first, 0);
    // The title is a heading too, and the first place a reader may want to go back to: its
    // bookmark leads the outline, beside the chapters rather than above them, so that they
    // stay one click away.
    if (const QTextBlock title = TitleBlock(doc); title.isValid())
        bookmarks.insert(bookmarks.begin(), Bookmark{title.text().simplified(), sheets.To(doc, title), {}});
    AppendNavigation(out, bookmarks, chapters, Links(doc, sheets, contents, headings));
}

} // namespace

int main(int argc, char **argv)
{
    if (!StartBuildTool(argc, 4, "qv_make_pdf <document.md> <picture folder> <title> <out.pdf>"))
        return 2;
    QGuiApplication app(argc, argv);
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "qv_make_pdf: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    // No ligatures, so that the text of the PDF is found as typed when searched.
    font.setStyleStrategy(QFont::PreferNoShaping);
    doc.setDefaultFont(font);
    // The documents hold no HTML: a placeholder such as <working folder> is text, where an
    // HTML reading would swallow it and everything after it.
    doc.setMarkdown(QString::fromUtf8(source.readAll()),
                    QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
    try {
        Write(doc, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qv_make_pdf: %s\n", e.what());
        return 1;
    }
    return 0;
}
