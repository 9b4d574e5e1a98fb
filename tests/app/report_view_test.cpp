#include "app/windows/report_view.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <string>
#include <string_view>
#include <vector>

#include "app/find_child.h"
#include "app/windows/info_window.h"

namespace vorna {
namespace {

using test::child;

// A report like the peer section: a wide first line, then one line per peer whose age columns
// change from one refresh to the next.
QString peerReport(int peers, int second) {
    QString report = "-------- 节点连接信息 --------" + QString(40, QChar('-')) + "\r\n";
    for (int peer = 0; peer < peers; ++peer) {
        // The padded widths keep each line equally long from one refresh to the next while its
        // digits change, so a column such as 12 or 30 means the same place in both reports.
        report += QString("%1  1.12.2\tLEAF   \t23\tDIRECT %2\t%3\t%4\r\n")
                      .arg(0x1000000000LL + peer, 10, 16)
                      .arg(1000 * second + peer, 8)
                      .arg(500 * second + peer, 8)
                      .arg(QString("10.0.%1.1/9993").arg(peer % 250), 21);
    }
    // The last peer line and this blank one both end in a break, so a report has three lines more
    // than peers: the header and two empty ones. 250 peers give 253 blocks.
    report += "\r\n";
    return report;
}

QStringList reportLines(const QString& report) {
    return report.split("\r\n");
}

int topLine(const ReportView& view) {
    return view.cursorForPosition(QPoint(0, 0)).blockNumber();
}

// The blocks in sight, each with the report line it stands for.
void expectVisibleLinesAre(const ReportView& view, const QString& report) {
    const QStringList lines = reportLines(report);
    const int first = topLine(view);
    const int last = view.cursorForPosition(view.viewport()->rect().bottomLeft()).blockNumber();
    // Guards against passing on nothing: with no lines in sight the loop below would compare next
    // to nothing.
    EXPECT_GT(last - first, 5);
    for (int number = first; number <= last; ++number) {
        ASSERT_LT(number, lines.size());
        EXPECT_EQ(view.document()->findBlockByNumber(number).text(), lines[number])
            << "line " << number;
    }
}

class ReportViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        info_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&info_));
    }
    ReportView& view() { return *child<ReportView>(info_, "reportView"); }
    void select(int fromBlock, int fromColumn, int toBlock, int toColumn) {
        QTextDocument& document = *view().document();
        QTextCursor cursor(&document);
        cursor.setPosition(document.findBlockByNumber(fromBlock).position() + fromColumn);
        cursor.setPosition(document.findBlockByNumber(toBlock).position() + toColumn,
                           QTextCursor::KeepAnchor);
        view().setTextCursor(cursor);
    }

    InfoWindow info_{InfoWindow::Maintenance{}};
};

TEST_F(ReportViewTest, ScrollPositionAndSelectionStayAcrossRefreshes) {
    struct Case {
        const char* name;
        int peersAfter;
    };
    // The same lines; a few more (added at the end); many more (the document is rebuilt).
    for (const Case& c : {Case{"same lines", 300}, Case{"a few more", 303}, Case{"many", 600}}) {
        SCOPED_TRACE(c.name);
        info_.setReport(peerReport(300, 1));
        view().resize(300, view().height());  // narrow: the lines scroll sideways
        // Lets the events of the resize run, since the scroll ranges used next depend on the new
        // size.
        QTest::qWait(0);
        view().verticalScrollBar()->setValue(120);
        const int top = topLine(view());
        select(top + 2, 12, top + 4, 30);
        // Scrolled after selecting: making the selection brings its end into sight.
        view().verticalScrollBar()->setValue(120);
        // A scroll bar clamps its value to its maximum, so with less room the 40 set next would
        // not stick.
        ASSERT_GT(view().horizontalScrollBar()->maximum(), 40);
        view().horizontalScrollBar()->setValue(40);
        ASSERT_EQ(topLine(view()), top);

        const QString next = peerReport(c.peersAfter, 2);
        info_.setReport(next);

        EXPECT_EQ(view().verticalScrollBar()->value(), 120);
        EXPECT_EQ(view().horizontalScrollBar()->value(), 40);
        EXPECT_EQ(topLine(view()), top);
        const QTextCursor cursor = view().textCursor();
        const QTextDocument& document = *view().document();
        // The expected places are computed from block and column in the new document, so the check
        // holds even when the document was rebuilt.
        EXPECT_EQ(cursor.anchor(), document.findBlockByNumber(top + 2).position() + 12);
        EXPECT_EQ(cursor.position(), document.findBlockByNumber(top + 4).position() + 30);
        expectVisibleLinesAre(view(), next);
        // The selection covers the new text at the same place.
        const QStringList lines = reportLines(next);
        EXPECT_EQ(
            view().reportText(cursor.anchor(), cursor.position()),
            lines[top + 2].mid(12) + "\r\n" + lines[top + 3] + "\r\n" + lines[top + 4].left(30));
    }
}

TEST_F(ReportViewTest, LinesOutOfSightAreUpToDateWhenScrolledIntoSight) {
    info_.setReport(peerReport(400, 1));
    const QString next = peerReport(400, 7);
    info_.setReport(next);
    expectVisibleLinesAre(view(), next);
    view().verticalScrollBar()->setValue(view().verticalScrollBar()->maximum());
    expectVisibleLinesAre(view(), next);
    // The jump to the end skipped the middle of the report, so those lines come into sight here
    // for the first time since the change.
    view().verticalScrollBar()->setValue(200);
    expectVisibleLinesAre(view(), next);
}

TEST(ReportViewHidden, HiddenWindowKeepsTheReportAndShowsTheNewestWhenOpened) {
    InfoWindow info(InfoWindow::Maintenance{});
    QTextDocument& document = *child<ReportView>(info, "reportView")->document();
    const int untouched = document.revision();
    info.setReport(peerReport(200, 1));
    info.setReport(peerReport(200, 2));
    EXPECT_EQ(document.revision(), untouched);  // never shown: nothing laid out or stored
    EXPECT_EQ(document.toPlainText(), "null");

    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    expectVisibleLinesAre(*child<ReportView>(info, "reportView"), peerReport(200, 2));

    info.hide();
    const int whileShown = document.revision();
    info.setReport(peerReport(200, 3));
    info.setReport(peerReport(250, 4));
    EXPECT_EQ(document.revision(), whileShown);
    EXPECT_EQ(info.report(), peerReport(250, 4));

    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    EXPECT_EQ(document.blockCount(), 253);
    expectVisibleLinesAre(*child<ReportView>(info, "reportView"), peerReport(250, 4));
}

TEST_F(ReportViewTest, CopiedTextIsTheReportByteForByte) {
    // Line ends of every kind the document splits at, and text that looks like markup.
    const QString odd = QString("网络 8056c2e21c000001\r\npeer\t<b>x</b>\rlone cr\nlone lf") +
                        QChar(0x2029) + "paragraph" + QChar(0xFDD0) + "frame\r\n\r\nend";
    // A long report whose lines all changed while most were out of sight.
    info_.setReport(peerReport(500, 1));
    const QString changed = peerReport(500, 2);
    for (const QString& report : {odd, changed}) {
        SCOPED_TRACE(report.left(20).toStdString());
        info_.setReport(report);
        QGuiApplication::clipboard()->setText("before");
        view().setFocus();
        QTest::keyClick(&view(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&view(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), report);
    }

    // Part of it: from the third column of line 1 to the fourth of line 3.
    select(1, 2, 3, 4);
    QTest::keyClick(&view(), Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = reportLines(changed);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              lines[1].mid(2) + "\r\n" + lines[2] + "\r\n" + lines[3].left(4));

    // The copy button copies the whole report, whatever is selected.
    QTest::mouseClick(child<QPushButton>(info_, "copyButton"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), changed);
}

TEST(ReportLines, CutTheReportWhereQtsDocumentCutsItIntoBlocks) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // without the split, the letters a, b and c would become part of the escape.
    std::vector<Case> cases = {
        {"empty", ""},
        {"no break", "one line"},
        {"line ends", "crlf\r\nlone cr\rlone lf\n\r\n\n\rend"},
        {"break last", "a\r\n"},
        {"paragraph separator",
         "a\xE2\x80\xA9"
         "b"},
        {"frame marks",
         "a\xEF\xB7\x90"
         "b\xEF\xB7\x91"
         "c"},
        {"look-alikes", "\xE2\x80\xA8 \xE2\x80\xAA \xEF\xB7\x92 \xEF\xBB\xBF"},
        {"invalid before a separator", "\xE2\xE2\x80\xA9x\xF0\xE2\x80\xA9y\xE2\x80\r\nz"},
        {"cut short at the end", "a\xE2\x80"},
        {"wide and four-byte characters", "网络\r\n\xF0\x9F\x98\x80\r\n"},
        {"byte order mark first",
         "\xEF\xBB\xBF"
         "a\nb"},
    };
    // A break at each place within and across the eight-byte steps of the scan.
    for (size_t before = 0; before < 18; ++before)
        cases.push_back({"break after a run", std::string(before, 'x') + "\r\ny\xE2\x80\xA9z"});

    // The runs of 0 to 17 bytes move the breaks over more than two steps of eight. With 7 bytes
    // the carriage return is the last byte of one step and the line feed the first of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " (" << c.bytes.size() << " bytes)");
        QTextDocument document;
        document.setPlainText(QString::fromUtf8(c.bytes.data(), qsizetype(c.bytes.size())));
        // The qualified name is needed: the helper of the same name in this file hides the
        // function under test.
        const std::vector<ReportLine> lines = vorna::reportLines(c.bytes);
        // An empty document still has one block, so empty input must give one empty line and not
        // none.
        ASSERT_EQ(qsizetype(lines.size()), document.blockCount());
        for (size_t number = 0; number < lines.size(); ++number) {
            // Start and length count bytes, not characters: two Chinese characters take six bytes
            // and the break two, so the next line starts at 8.
            const std::string_view line =
                std::string_view(c.bytes).substr(lines[number].start, lines[number].length);
            EXPECT_EQ(QString::fromUtf8(line.data(), qsizetype(line.size())),
                      document.findBlockByNumber(int(number)).text())
                << "line " << number;
        }
    }
}

}  // namespace
}  // namespace vorna
