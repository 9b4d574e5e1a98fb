#include "app/windows/report_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace vorna {
namespace {

// Beyond this many lines more or fewer, the document is rebuilt from the whole report instead
// of gaining or losing empty lines at its end: a view shown for the first time starts exact.
constexpr qsizetype kRebuildAbove = 64;

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Non-zero when a byte of word is byte.
uint64_t hasByte(uint64_t word, unsigned char byte) {
    const uint64_t x = word ^ (kOnes * byte);
    return (x - kOnes) & ~x & kHighs;
}

// The length of the line break at report[at], or 0 when none starts there. Qt's text document
// ends a block at each of these when plain text is inserted (a CR LF pair ends one block), so
// mirroring them keeps block n and line n of the report the same line.
size_t lineBreakAt(std::string_view report, size_t at) {
    const auto byte = [&](size_t i) {
        return i < report.size() ? static_cast<unsigned char>(report[i]) : 0u;
    };
    switch (byte(at)) {
        case '\n':
            return 1;
        case '\r':
            return byte(at + 1) == '\n' ? 2 : 1;
        case 0xE2:  // U+2029, the paragraph separator
            return byte(at + 1) == 0x80 && byte(at + 2) == 0xA9 ? 3 : 0;
        case 0xEF:  // U+FDD0 and U+FDD1, which Qt's documents take for frame boundaries
            return byte(at + 1) == 0xB7 && (byte(at + 2) == 0x90 || byte(at + 2) == 0x91) ? 3 : 0;
        default:
            return 0;
    }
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

std::vector<ReportLine> reportLines(std::string_view report) {
    std::vector<ReportLine> lines;
    lines.reserve(report.size() / 64 + 1);
    const char* text = report.data();
    const size_t size = report.size();
    size_t start = 0;
    size_t at = 0;
    while (at < size) {
        // The report of thousands of peers is indexed anew every second: eight bytes at a time
        // go by while none of them can start a line break.
        while (at + 8 <= size) {
            uint64_t word = 0;
            std::memcpy(&word, text + at, sizeof word);
            if (hasByte(word, '\n') | hasByte(word, '\r') | hasByte(word, 0xE2) |
                hasByte(word, 0xEF)) {
                break;
            }
            at += 8;
        }
        if (at >= size)
            break;
        const size_t breakLength = lineBreakAt(report, at);
        if (breakLength == 0) {
            ++at;
            continue;
        }
        lines.push_back({start, at - start});
        at += breakLength;
        start = at;
    }
    lines.push_back({start, size - start});
    return lines;
}

ReportView::ReportView(const QString& report, QWidget* parent)
    : QPlainTextEdit(report, parent),
      report_(std::make_shared<const std::string>(report.toStdString())) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Every refresh edits the document: no undo history to grow without end.
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void ReportView::setReport(std::shared_ptr<const std::string> report) {
    if (!report)
        report = std::make_shared<const std::string>();
    if (indexed_ && (report == report_ || *report == *report_))
        return;
    report_ = std::move(report);
    indexed_ = false;
    if (isVisible())
        syncVisibleLines();
}

QString ReportView::report() const {
    return QString::fromStdString(*report_);
}

void ReportView::indexLines() const {
    lines_ = reportLines(*report_);
    indexed_ = true;
}

std::string_view ReportView::lineText(size_t number) const {
    const ReportLine& line = lines_[number];
    return std::string_view(*report_).substr(line.start, line.length);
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
        setPlainText(QString::fromStdString(*report_));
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
        const std::string_view bytes = lineText(number);
        const QString line = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        if (block.text() == line)
            continue;
        if (!edited) {
            // One edit for all the lines: the layout of what changed waits until it is painted.
            edit.beginEditBlock();
            edited = true;
        }
        edit.setPosition(block.position());
        edit.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        edit.insertText(line);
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

ReportView::LineColumn ReportView::lineColumnOf(int position) const {
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || static_cast<size_t>(block.blockNumber()) >= lines_.size())
        return {lines_.size() - 1, std::numeric_limits<qsizetype>::max()};
    // The end of a block is the end of its line, also when the block is not caught up yet.
    const int column = position - block.position();
    return {static_cast<size_t>(block.blockNumber()),
            column >= block.length() - 1 ? std::numeric_limits<qsizetype>::max() : column};
}

QString ReportView::reportText(int from, int to) const {
    if (!indexed_)
        indexLines();
    const LineColumn first = lineColumnOf(std::min(from, to));
    const LineColumn last = lineColumnOf(std::max(from, to));
    // The whole lines the selection touches, in Qt's text, then cut at its columns: each line
    // turns into the same characters on its own as among the others, since every break between
    // lines is a whole character of its own.
    const size_t start = lines_[first.line].start;
    const size_t end = lines_[last.line].start + lines_[last.line].length;
    const QString span =
        QString::fromUtf8(report_->data() + start, static_cast<qsizetype>(end - start));
    const auto lengthInQt = [this](size_t line) {
        const std::string_view bytes = lineText(line);
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).size();
    };
    const qsizetype firstLength = lengthInQt(first.line);
    const qsizetype lastLength = last.line == first.line ? firstLength : lengthInQt(last.line);
    const qsizetype begin = std::min(first.column, firstLength);
    const qsizetype finish = span.size() - lastLength + std::min(last.column, lastLength);
    return span.mid(begin, std::max<qsizetype>(0, finish - begin));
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
