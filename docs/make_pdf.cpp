// qv_make_pdf: writes a Markdown document as an A4 PDF with Qt's text document and PDF
// writer, off-screen. Pictures named in the document are looked up in the picture folder
// and scaled down to fit the text width and under half the page; every first-level heading
// but the first starts a page.
//
// usage: qv_make_pdf <document.md> <picture folder> <title> <out.pdf>
#include "docs/BuildTool.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <cstdio>
#include <stdexcept>

namespace {

// The text width of an A4 page with 20 mm margins, in the document's 96-dpi pixels, and the
// height a picture may take: under half the text height, so that it shares its page.
constexpr double kTextWidth = (210.0 - 2 * 20.0) / 25.4 * 96.0;
constexpr double kPictureHeight = 0.45 * (297.0 - 2 * 20.0) / 25.4 * 96.0;

void FitPictures(QTextDocument &doc, const QString &pictures)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QImage picture(pictures + u'/' + image.name());
            if (picture.isNull())
                throw std::runtime_error("no picture " + image.name().toStdString());
            // Handed to the document itself: it would not look for the file on its own.
            doc.addResource(QTextDocument::ImageResource, QUrl(image.name()), picture);
            const double scale = qMin(1.0, qMin(kTextWidth / picture.width(), kPictureHeight / picture.height()));
            image.setWidth(scale * picture.width());
            image.setHeight(scale * picture.height());
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

// Tables with a little air in their cells and thin rules.
void SpaceTables(QTextDocument &doc)
{
    const auto frames = doc.rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        format.setCellPadding(3);
        format.setCellSpacing(0);
        format.setBorder(0.5);
        format.setBorderCollapse(true);
        table->setFormat(format);
    }
}

void BreakPagesAtChapters(QTextDocument &doc)
{
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1)
            continue;
        if (first) {
            first = false;
            continue;
        }
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    }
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
    doc.setMarkdown(QString::fromUtf8(source.readAll()));
    try {
        FitPictures(doc, QString::fromLocal8Bit(argv[2]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "qv_make_pdf: %s\n", e.what());
        return 1;
    }
    SpaceTables(doc);
    BreakPagesAtChapters(doc);

    const QString out = QString::fromLocal8Bit(argv[4]);
    {
        QPdfWriter writer(out);
        writer.setTitle(QString::fromLocal8Bit(argv[3]));
        writer.setCreator(QStringLiteral("Quorvel"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                         QPageLayout::Millimeter));
        doc.print(&writer);
    }
    if (QFile(out).size() == 0) {
        std::fprintf(stderr, "qv_make_pdf: nothing written to %s\n", argv[4]);
        return 1;
    }
    return 0;
}
