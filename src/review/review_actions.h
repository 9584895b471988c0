#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_dialogs.h"
#include "review/review_coach.h"
#include "review/review_request.h"
#include "review/session_stats.h"

// The review's export and share actions, over interfaces, so that each can be run without
// widgets or dialogs. The screen gives the real generators, saver, CSV export, capture and share
// sheet; tests give fakes.
namespace korvex {

class BackgroundJob;

// The end of an asynchronous step: a value, a cancel, or a failure with its text.
struct ActionOutcome {
    enum class Kind { done, cancelled, failed };
    Kind kind = Kind::cancelled;
    QString value;  // the written path when done; the error text when failed
    static ActionOutcome done(QString path) { return {Kind::done, std::move(path)}; }
    static ActionOutcome cancelled() { return {Kind::cancelled, {}}; }
    static ActionOutcome failed(QString error) { return {Kind::failed, std::move(error)}; }
};
using OutcomeHandler = std::function<void(ActionOutcome)>;

// A document built in memory, with the file name the save dialog suggests (extension included).
struct ReportDocument {
    QByteArray bytes;
    QString suggestedName;
};

// What the reports are given beyond the request: the statistics computed when the review opened
// and the coach's last answer (none while the coach is not available).
struct ReportInputs {
    const ReviewRequest& request;
    const SessionStats& stats;
    CoachPdfSeam coach{};  // the multi-page report's coach pages, when an answer was kept
};

// The three session reports. Each may throw; the action reports the text of the failure.
class ReviewReports {
public:
    virtual ~ReviewReports() = default;
    virtual ReportDocument multiPage(const ReportInputs& in) = 0;
    virtual ReportDocument singlePage(const ReportInputs& in) = 0;
    virtual ReportDocument pieChart(const ReportInputs& in) = 0;
};

// Saving a PDF through the save dialog: done with the path, cancelled, or failed (an existing
// file of that name is left as it was).
class PdfSaving {
public:
    virtual ~PdfSaving() = default;
    virtual void save(const QByteArray& bytes, const QString& suggestedName,
                      OutcomeHandler done) = 0;
};

// The session CSV: built from the review's figures, saved through its own dialog. A cancel
// comes back as a failure with "Exception: Export cancelled".
struct CsvExportInput {
    const ReviewRequest& request;
    Duration matchDuration;
    // The player's sex and age class with the session's event, "Unknown" without a player.
    std::string category;
    std::string playerName;  // "Unknown" without a player
    std::string eventLabel;  // the session's event as review_texts names it; empty without one
};
class CsvExporting {
public:
    virtual ~CsvExporting() = default;
    virtual void exportSession(const CsvExportInput& in, OutcomeHandler done) = 0;
};

// Photographs of the review's pages, written to the temporary folder.
class PageCapturing {
public:
    virtual ~PageCapturing() = default;
    // Every page, in order, into one PDF named by captureFileName; done with its path, or failed.
    virtual void captureAllPages(const QString& fileName, OutcomeHandler done) = 0;
    // The page in view as "review_session_page.png".
    virtual void captureCurrentPage(OutcomeHandler done) = 0;
};

// What the actions need of the screen.
class ReviewActionsView {
public:
    virtual ~ReviewActionsView() = default;
    // Whether the screen is still open; results arrive only while it is.
    virtual bool isOpen() const = 0;
    virtual void showMessage(const QString& text) = 0;
    // Runs `work` once the message shown last has been painted.
    virtual void afterPaint(std::function<void()> work) = 0;
    // The "Share to" choice: a key, or none when dismissed.
    virtual void chooseShareTarget(std::function<void(std::optional<QString>)> chosen) = 0;
    virtual void showCsvSuccess(const QString& path) = 0;
    // A report being built off the window's thread: its progress and "Cancel" over the screen.
    virtual void showProgress(BackgroundJob* job) { (void)job; }
};

// The share routes: one file and a message to the share sheet.
class SocialMediaShare {
public:
    explicit SocialMediaShare(ShareSheet& sheet, QWidget* host = nullptr)
        : sheet_(sheet), host_(host) {}
    void shareViaSystem(const QString& path, const QString& message, OutcomeHandler done);
    void shareToWhatsApp(const QString& path, const QString& message, OutcomeHandler done);
    void shareToFacebook(const QString& path, const QString& message, OutcomeHandler done);
    // Never shares here: fails with "Instagram sharing is only supported on mobile platforms"
    // (after "File not found: " for a missing file).
    void shareToInstagram(const QString& path, OutcomeHandler done);
    void shareImage(const QString& path, const QString& message, OutcomeHandler done);

private:
    void share(const QString& path, const QString& subject, const QString& failurePrefix,
               const QString& missingPrefix, OutcomeHandler done);
    ShareSheet& sheet_;
    QWidget* host_;
};

// The share choices offered here, in order, with their keys. Instagram is not one of them: it
// cannot share from this machine.
struct ShareChoice {
    QString key;
    QString label;
};
std::vector<ShareChoice> shareChoices();

// "<player>-<event>-<matchType>-<d><m><yyyy>.pdf" with blanks as "_", every data part made safe
// for a file name; "Player" without a name, no event part when the label is empty.
QString captureFileName(const std::optional<std::string>& playerName, const std::string& eventLabel,
                        const std::string& matchType, const DateTime& start);

struct ReviewCollaborators {
    std::shared_ptr<ReviewReports> reports;
    std::shared_ptr<PdfSaving> pdfSaver;
    std::shared_ptr<CsvExporting> csv;
    std::shared_ptr<PageCapturing> capture;
    std::shared_ptr<ShareSheet> shareSheet;
    // The review's coach (none: no card, no coach pages, no memory loaded for the export).
    std::shared_ptr<ReviewCoach> coach;
};

class ReviewActions : public std::enable_shared_from_this<ReviewActions> {
public:
    ReviewActions(ReviewRequest request, ReviewCollaborators collaborators,
                  std::shared_ptr<ReviewActionsView> view);

    void exportPDF();
    void exportSinglePagePDF();
    void exportPieChartPDF();
    void exportCSV();
    void shareMatchReport();

    const ReviewRequest& request() const { return request_; }
    const SessionStats& stats() const { return stats_; }

private:
    enum class Report { multi, single, pie };
    void exportReport(Report which);
    void show(const QString& text);
    void share(const QString& key);

    ReviewRequest request_;
    SessionStats stats_;
    ReviewCollaborators c_;
    std::shared_ptr<ReviewActionsView> view_;
};

}  // namespace korvex
