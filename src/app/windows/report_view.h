#pragma once
// The info window's report: a read-only plain-text view, not wrapped, scrolling both ways.
//
// The report changes every second (the age columns), and at thousands of peers rebuilding a
// text document of every line costs more than the whole refresh. So the document is a mirror
// that is only kept exact where it can be seen: each block stands for one line of the report,
// and whenever the report changes, the view scrolls, grows or is shown, the lines in sight are
// brought up to date; the rest are caught up when they come into sight. The report itself is
// kept as the UTF-8 text it was made as, and only the lines in sight are turned into Qt's text.
// What the user copies is cut from the report itself, so it is the report's text whatever the
// state of the lines out of sight. While the view is hidden a new report is only kept.
#include <QPlainTextEdit>
#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorna {

// Where one line of a report starts and how many bytes it has, without the line break (which
// Qt's text document turns into a block boundary).
struct ReportLine {
    size_t start = 0;
    size_t length = 0;
};

// The lines of a UTF-8 report as Qt's text document cuts the same text into blocks: at line
// feeds, carriage returns (a CR LF pair ends one line), and the paragraph and frame separators
// U+2029, U+FDD0 and U+FDD1.
std::vector<ReportLine> reportLines(std::string_view report);

class ReportView : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit ReportView(const QString& report, QWidget* parent = nullptr);

    // Keeps the report; shown at once when the view is visible, else when it is shown.
    void setReport(std::shared_ptr<const std::string> report);
    // The newest report, as given.
    QString report() const;

    // The report's text between two positions of the document (the selection's ends).
    QString reportText(int from, int to) const;

  protected:
    QMimeData* createMimeDataFromSelection() const override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

  private:
    void indexLines() const;
    void matchBlockCount();
    void syncVisibleLines();
    std::string_view lineText(size_t number) const;
    // The line of the block at position and the column within it, in Qt's text.
    struct LineColumn {
        size_t line = 0;
        qsizetype column = 0;
    };
    LineColumn lineColumnOf(int position) const;

    std::shared_ptr<const std::string> report_;
    // Worked out when first needed: a report that arrives while the view is hidden is only kept.
    mutable std::vector<ReportLine> lines_;
    mutable bool indexed_ = false;  // lines_ describes report_
    bool syncing_ = false;          // our own edits must not start another round
};

}  // namespace vorna
