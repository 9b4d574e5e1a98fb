#include "app/report_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdlib>

namespace vorna {
namespace {

// Beyond this many lines more or fewer, the document is rebuilt from the whole report instead
// of gaining or losing empty lines at its end: a view shown for the first time starts exact.
constexpr qsizetype kRebuildAbove = 64;

// The characters Qt's text document ends a block at when plain text is inserted (a CR LF pair
// ends one block). Mirroring them keeps block n and line n of the report the same line.
bool endsBlock(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
           c == QChar(0xFDD1);
}

// A place in the document as line and column, which survives edits of other lines.
struct LinePlace {
    int block = 0;
    int column = 0;
};

LinePlace placeOf(const QTextDocument& document, int position) {
    const QTextBlock block = document.findBlock(position);
    return {block.blockNumber(), position - block.position()};
}

int positionOf(const QTextDocument& document, LinePlace place) {
    QTextBlock block = document.findBlockByNumber(place.block);
    if (!block.isValid())
        block = document.lastBlock();
    return block.position() + std::clamp(place.column, 0, block.length() - 1);
}

}  // namespace

ReportView::ReportView(const QString& report, QWidget* parent)
    : QPlainTextEdit(report, parent), report_(report) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Every refresh edits the document: no undo history to grow without end.
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void ReportView::setReport(const QString& report) {
    if (indexed_ && report == report_)
        return;
    report_ = report;
    indexed_ = false;
    if (isVisible())
        syncVisibleLines();
}

void ReportView::indexLines() const {
    lines_.clear();
    const QChar* text = report_.constData();
    const qsizetype size = report_.size();
    qsizetype start = 0;
    for (qsizetype at = 0; at < size; ++at) {
        // Nearly every character lies between the line breaks and the separators: one test
        // for them, as the report of thousands of peers is indexed anew every second.
        const char16_t code = text[at].unicode();
        if (code > u'\r' && code < QChar::ParagraphSeparator)
            continue;
        if (!endsBlock(text[at]))
            continue;
        lines_.push_back({start, at - start});
        if (text[at] == u'\r' && at + 1 < size && text[at + 1] == u'\n')
            ++at;
        start = at + 1;
    }
    lines_.push_back({start, size - start});
    indexed_ = true;
}

// One block for each line of the report.
void ReportView::matchBlockCount() {
    QTextDocument& document = *this->document();
    const qsizetype have = document.blockCount();
    const qsizetype want = static_cast<qsizetype>(lines_.size());
    if (have == want)
        return;
    if (std::abs(want - have) > kRebuildAbove) {
        const QTextCursor cursor = textCursor();
        const LinePlace anchor = placeOf(document, cursor.anchor());
        const LinePlace position = placeOf(document, cursor.position());
        const int vertical = verticalScrollBar()->value();
        const int horizontal = horizontalScrollBar()->value();
        setPlainText(report_);
        QTextCursor restored(&document);
        restored.setPosition(positionOf(document, anchor));
        restored.setPosition(positionOf(document, position), QTextCursor::KeepAnchor);
        setTextCursor(restored);
        verticalScrollBar()->setValue(vertical);
        horizontalScrollBar()->setValue(horizontal);
        return;
    }
    QTextCursor edit(&document);
    edit.movePosition(QTextCursor::End);
    if (want > have) {
        edit.insertText(QString(want - have, u'\n'));
    } else {
        const QTextBlock lastKept = document.findBlockByNumber(static_cast<int>(want - 1));
        edit.setPosition(lastKept.position() + lastKept.length() - 1, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
    }
}

void ReportView::syncVisibleLines() {
    if (syncing_ || !isVisible())
        return;
    syncing_ = true;
    if (!indexed_)
        indexLines();
    matchBlockCount();
    QTextDocument& document = *this->document();
    const QTextCursor cursor = textCursor();
    const LinePlace anchor = placeOf(document, cursor.anchor());
    const LinePlace position = placeOf(document, cursor.position());
    const int vertical = verticalScrollBar()->value();
    const int horizontal = horizontalScrollBar()->value();

    // The lines in sight, and one more for a line cut at the bottom edge.
    const int spacing = std::max(1, QFontMetrics(document.defaultFont()).lineSpacing());
    const int inSight = viewport()->height() / spacing + 2;
    bool edited = false;
    QTextCursor edit(&document);
    QTextBlock block = firstVisibleBlock();
    for (int shown = 0; shown < inSight && block.isValid(); ++shown, block = block.next()) {
        const auto number = static_cast<size_t>(block.blockNumber());
        if (number >= lines_.size())
            break;
        const QStringView line =
            QStringView(report_).mid(lines_[number].start, lines_[number].length);
        if (block.text() == line)
            continue;
        if (!edited) {
            // One edit for all the lines: the layout of what changed waits until it is painted.
            edit.beginEditBlock();
            edited = true;
        }
        edit.setPosition(block.position());
        edit.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        edit.insertText(line.toString());
    }
    if (edited) {
        edit.endEditBlock();
        const int wantAnchor = positionOf(document, anchor);
        const int wantPosition = positionOf(document, position);
        const QTextCursor now = textCursor();
        if (now.anchor() != wantAnchor || now.position() != wantPosition) {
            QTextCursor restored(&document);
            restored.setPosition(wantAnchor);
            restored.setPosition(wantPosition, QTextCursor::KeepAnchor);
            setTextCursor(restored);
        }
        verticalScrollBar()->setValue(vertical);
        horizontalScrollBar()->setValue(horizontal);
    }
    syncing_ = false;
}

qsizetype ReportView::reportOffset(int position) const {
    const QTextBlock block = document()->findBlock(position);
    const auto number = static_cast<size_t>(block.blockNumber());
    if (!block.isValid() || number >= lines_.size())
        return report_.size();
    const Line& line = lines_[number];
    const int column = position - block.position();
    // The end of a block is the end of its line, also when the block is not caught up yet.
    if (column >= block.length() - 1)
        return line.start + line.length;
    return line.start + std::min<qsizetype>(column, line.length);
}

QString ReportView::reportText(int from, int to) const {
    if (!indexed_)
        indexLines();
    const qsizetype start = reportOffset(std::min(from, to));
    const qsizetype end = reportOffset(std::max(from, to));
    return report_.mid(start, std::max<qsizetype>(0, end - start));
}

QMimeData* ReportView::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(reportText(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void ReportView::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    syncVisibleLines();
}

void ReportView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    syncVisibleLines();
}

void ReportView::scrollContentsBy(int dx, int dy) {
    QPlainTextEdit::scrollContentsBy(dx, dy);
    if (dy != 0)
        syncVisibleLines();
}

void ReportView::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        syncVisibleLines();
}

}  // namespace vorna
