// qv_make_pdf: writes a Markdown document as an A4 PDF with Qt's text document and PDF
// writer, off-screen.
//
// The document is paginated here rather than by QTextDocument::print, which would add its
// own 2 cm margins inside the writer's: the page of the layout is the text area inside one
// 20 mm margin, and every page is drawn from that same layout. So the page of each heading
// is known before the file is written, which gives the page numbers of the contents list
// and the bookmarks; the bookmarks are appended to the file as an incremental update, since
// the PDF writer itself has no outline.
//
// usage: qv_make_pdf <document.md> <picture folder> <title> <out.pdf>
#include "docs/BuildTool.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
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
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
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

// A numbered heading: "3. The main window" is chapter 3, "5.2 MT Refresh ..." the second
// section of chapter 5.
struct Heading {
    QTextBlock block;
    int level;
    QString title;
    QString text; // the title without its number
};

std::vector<Heading> NumberedHeadings(QTextDocument &doc)
{
    static const QRegularExpression chapter(QStringLiteral("^(\\d+)\\.\\s+(.*)$"));
    static const QRegularExpression section(QStringLiteral("^(\\d+)\\.(\\d+)\\.?\\s+(.*)$"));
    std::vector<Heading> headings;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        const QString text = block.text().trimmed();
        if (level == 1) {
            if (const auto m = chapter.match(text); m.hasMatch())
                headings.push_back({block, 1, text, m.captured(2)});
        } else if (level == 2) {
            if (const auto m = section.match(text); m.hasMatch())
                headings.push_back({block, 2, text, m.captured(3)});
        }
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
        const QString number = QString::number(PageOf(page, BlockRect(doc, e.heading).top()) + 1);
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

void Print(QTextDocument &doc, QPdfWriter &writer, const Page &page)
{
    const int pages = PageCount(doc, page);
    const double scale = writer.logicalDpiY() / (page.pixelsPerMm * 25.4);
    const QRectF paper = writer.pageLayout().fullRectPixels(writer.resolution());
    const QRectF text = writer.pageLayout().paintRectPixels(writer.resolution());
    QPainter painter(&writer);
    for (int index = 0; index < pages; ++index) {
        if (index > 0)
            writer.newPage();
        painter.save();
        painter.scale(scale, scale);
        const QRectF view(0, index * page.height, page.width, page.height);
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        doc.documentLayout()->draw(&painter, context);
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

// ---- Bookmarks ----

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

struct Bookmark {
    QString title;
    int page;   // from 0
    double top; // points from the bottom of the page, as PDF measures
    std::vector<Bookmark> children;
};

// Appends an outline of the bookmarks and a catalog that shows it to the file: the file
// written before stays as it is, and readers take the newest catalog.
void AppendOutline(const QString &path, const std::vector<Bookmark> &bookmarks)
{
    if (bookmarks.empty())
        return;
    const PdfFile pdf = ReadPdf(path);
    QByteArray update = "\n";
    std::map<int, qint64> written;
    int next = pdf.size;
    const int outlines = next++;
    auto write = [&](int number, const QByteArray &body) {
        written[number] = pdf.bytes.size() + update.size();
        update += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    };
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
            if (b.page < 0 || b.page >= int(pdf.pages.size()))
                Fail(QStringLiteral("the bookmark \"") + b.title + QStringLiteral("\" points past the last page"));
            QByteArray body = "<<\n/Title " + PdfText(b.title) + "\n/Parent " + QByteArray::number(parent) + " 0 R\n";
            if (i > 0)
                body += "/Prev " + QByteArray::number(numbers[i - 1]) + " 0 R\n";
            if (i + 1 < items.size())
                body += "/Next " + QByteArray::number(numbers[i + 1]) + " 0 R\n";
            body += "/Dest [" + QByteArray::number(pdf.pages[b.page]) + " 0 R /XYZ null " +
                    QByteArray::number(b.top, 'f', 2) + " null]\n";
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
    // The catalog again under its own number, now with the outline open beside the pages.
    QByteArray catalog = pdf.Object(pdf.root);
    catalog = catalog.mid(catalog.indexOf("<<"));
    catalog.truncate(catalog.lastIndexOf(">>"));
    write(pdf.root, catalog.trimmed() + "\n/Outlines " + QByteArray::number(outlines) + " 0 R\n/PageMode /UseOutlines\n>>");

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
        Fail(QStringLiteral("cannot append the bookmarks to ") + path);
}

// The numbered chapters, with their numbered sections below them.
std::vector<Bookmark> Bookmarks(QTextDocument &doc, const std::vector<Heading> &headings, const Page &page,
                                const QPageLayout &layout)
{
    const QRectF paper = layout.fullRectPoints();
    const QRectF text = layout.paintRectPoints();
    std::vector<Bookmark> bookmarks;
    for (const Heading &h : headings) {
        const double y = BlockRect(doc, h.block).top();
        const int index = PageOf(page, y);
        const double top = paper.height() - text.top() - (y - index * page.height) / page.pixelsPerMm * 72.0 / 25.4;
        Bookmark b{h.title, index, top, {}};
        if (h.level == 1 || bookmarks.empty())
            bookmarks.push_back(b);
        else
            bookmarks.back().children.push_back(b);
    }
    return bookmarks;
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

    const std::vector<Heading> headings = NumberedHeadings(doc);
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
    AppendOutline(out, Bookmarks(doc, headings, page, pageLayout));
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
