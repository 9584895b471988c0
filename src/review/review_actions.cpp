/*
 * Runs the review's exports and shares as chains of callbacks over the collaborators. A report is
 * built on a worker and then handed to the saver, while the CSV goes straight to its exporter. A
 * share asks for a target, has the pages captured to a file, and gives that file to the share
 * sheet. Every chain holds the ReviewActions object through shared_from_this(), so a
 * std::shared_ptr must own the object before an action is called. The screen may close between two
 * steps, so messages and the steps that follow a wait depend on isOpen().
 */
#include "review/review_actions.h"

#include <QDebug>
#include <QFileInfo>
#include <exception>

#include "core/format.h"
#include "core/jobs/background_job.h"
#include "core/safe_file_name.h"
#include "review/review_texts.h"

namespace korvex {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// A failure raised with a message reads as the system writes such failures.
QString exceptionText(const QString& message) {
    return QStringLiteral("Exception: ") + message;
}

QString exceptionText(const std::exception& e) {
    return exceptionText(QString::fromUtf8(e.what()));
}

// Cuts at "/" first and then at "\", so mixed separators work too: "C:/out\a.pdf" becomes
// "out\a.pdf" and then "a.pdf". A name without separators comes back whole.
QString lastPathPart(const QString& path) {
    QString name = path.section(u'/', -1);
    return name.section(u'\\', -1);
}

// Blanks are replaced before safeFileNamePart runs, so "Ann Lee" reaches it as "Ann_Lee".
QString blanksToUnderscores(const std::string& part) {
    return safeFileNamePart(qs(part).replace(u' ', u'_'));
}

}  // namespace

// The common path of the routes that open the sheet. A missing file is answered at once, before
// this call returns and without opening the sheet; otherwise `done` runs when the sheet reports
// back. The two prefixes let each route word its own failures.
void SocialMediaShare::share(const QString& path, const QString& subject,
                             const QString& failurePrefix, const QString& missingPrefix,
                             OutcomeHandler done) {
    if (!QFileInfo::exists(path)) {
        done(ActionOutcome::failed(exceptionText(missingPrefix + path)));
        return;
    }
    // The handler captures copies and not `this`, so it still works if this object is gone when
    // the sheet answers. value(0) gives an empty string when the sheet saved no file, so a done
    // outcome may carry an empty path.
    sheet_.shareFiles(host_, {path}, subject, [done, failurePrefix](ShareResult result) {
        if (!result.error.isEmpty()) {
            done(ActionOutcome::failed(exceptionText(failurePrefix + result.error)));
            return;
        }
        // What the user did in the sheet is not examined.
        done(ActionOutcome::done(result.savedPaths.value(0)));
    });
}

void SocialMediaShare::shareViaSystem(const QString& path, const QString& message,
                                      OutcomeHandler done) {
    share(path, message, QStringLiteral("Failed to share via system: "),
          QStringLiteral("File not found: "), std::move(done));
}

// Opens the same sheet as the system route, with the message as its subject; only the failure
// prefix tells the routes apart.
void SocialMediaShare::shareToWhatsApp(const QString& path, const QString& message,
                                       OutcomeHandler done) {
    share(path, message, QStringLiteral("Failed to share to WhatsApp: "),
          QStringLiteral("File not found: "), std::move(done));
}

void SocialMediaShare::shareToFacebook(const QString& path, const QString& message,
                                       OutcomeHandler done) {
    share(path, message, QStringLiteral("Failed to share to Facebook: "),
          QStringLiteral("File not found: "), std::move(done));
}

void SocialMediaShare::shareToInstagram(const QString& path, OutcomeHandler done) {
    if (!QFileInfo::exists(path)) {
        done(ActionOutcome::failed(exceptionText(QStringLiteral("File not found: ") + path)));
        return;
    }
    done(ActionOutcome::failed(
        exceptionText(QStringLiteral("Instagram sharing is only supported on mobile platforms"))));
}

void SocialMediaShare::shareImage(const QString& path, const QString& message,
                                  OutcomeHandler done) {
    // The sheet gets the fixed subject below instead of the caller's message.
    Q_UNUSED(message);
    share(path, QStringLiteral("Shooting Session Review"),
          QStringLiteral("Failed to share image: "), QStringLiteral("Image file not found: "),
          std::move(done));
}

// The keys are matched as literal strings in ReviewActions::share, so a key changed here must
// change there too. "general" has no branch of its own there and takes the final else, the system
// route.
std::vector<ShareChoice> shareChoices() {
    return {{QStringLiteral("general"), QStringLiteral("General Share")},
            {QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")},
            {QStringLiteral("facebook"), QStringLiteral("Facebook")},
            {QStringLiteral("image"), QStringLiteral("Share as Image")}};
}

// Day and month are written without leading zeros. Player "Ann Lee", no event, match type "60" and
// 5 March 2024 give "Ann_Lee-60-532024.pdf", if safeFileNamePart leaves the parts as they are.
// "Player" stands in only for an absent name, not for an empty one.
QString captureFileName(const std::optional<std::string>& playerName, const std::string& eventLabel,
                        const std::string& matchType, const DateTime& start) {
    QString name = playerName ? blanksToUnderscores(*playerName) : QStringLiteral("Player");
    name += u'-';
    if (!eventLabel.empty())
        name += blanksToUnderscores(eventLabel) + u'-';
    name += blanksToUnderscores(matchType) + u'-';
    name += QString::number(start.day()) + QString::number(start.month()) +
            QString::number(start.year()) + QStringLiteral(".pdf");
    return name;
}

// stats_ is computed from the member request_, because the parameter has already been moved from.
// This relies on request_ being declared before stats_ in the class, since members are initialised
// in declaration order.
ReviewActions::ReviewActions(ReviewRequest request, ReviewCollaborators collaborators,
                             std::shared_ptr<ReviewActionsView> view)
    : request_(std::move(request)),
      stats_(request_.series, request_.useDecimalScoring, request_.elapsedTime),
      c_(std::move(collaborators)),
      view_(std::move(view)) {}

// Drops the text once the screen has closed, so callers need no check of their own for messages.
void ReviewActions::show(const QString& text) {
    if (view_->isOpen())
        view_->showMessage(text);
}

void ReviewActions::exportPDF() {
    exportReport(Report::multi);
}

void ReviewActions::exportSinglePagePDF() {
    exportReport(Report::single);
}

void ReviewActions::exportPieChartPDF() {
    exportReport(Report::pie);
}

// The three report exports share this path and differ in their texts, in the builder called on the
// worker, and in the coach steps, which belong to the multi-page report alone.
void ReviewActions::exportReport(Report which) {
    struct Texts {
        QString first, success, failure;
    };
    // An empty success text is a signal: the multi-page report then names the saved file instead
    // of showing a fixed sentence.
    const Texts t = which == Report::multi
                        ? Texts{QStringLiteral("Generating PDF, please wait..."), QString(),
                                QStringLiteral("Error generating PDF: ")}
                    : which == Report::single
                        ? Texts{QStringLiteral("Generating single-page PDF, please wait..."),
                                QStringLiteral("Single-page PDF generated successfully!"),
                                QStringLiteral("Error generating single-page PDF: ")}
                        : Texts{QStringLiteral("Generating pie chart analysis PDF, please wait..."),
                                QStringLiteral("Pie chart analysis PDF generated successfully!"),
                                QStringLiteral("Error generating pie chart PDF: ")};
    show(t.first);
    auto self = shared_from_this();
    // The work waits for the paint so that the waiting message is on the screen before the steps
    // below occupy this thread.
    view_->afterPaint([self, which, t] {
        if (which == Report::multi) {
            const auto& p = self->request_.player;
            // The memory of the reviewed session's player and event, which a session opened
            // from the profile need not share with the player's current one; a session without
            // an event of its face has none.
            const std::optional<CoachMemoryKey> key = coachMemoryKeyOf(self->request_);
            const std::string event = key ? key->eventName : "null";
            qDebug().noquote() << ">>> PDF EXPORT: player=" + (p ? qs(p->name) : "null") +
                                      ", id=" + (p ? qs(p->id) : "null") +
                                      ", event=" + (p ? qs(event) : "null");
            if (!p) {
                qDebug().noquote() << ">>> PDF EXPORT: player is NULL - RAG skipped";
            } else {
                CoachMemoryState memory;
                // Loading comes before pages() is asked for, because the memory blocks of those
                // pages read what is loaded. A failure here is only logged and the export goes on;
                // both counts then stay empty and are logged as "null".
                if (self->c_.coach && key) {
                    try {
                        memory = self->c_.coach->loadMemory(
                            key->playerId, key->eventName,
                            std::string(enumName(self->request_.matchMode)));
                    } catch (const std::exception& e) {
                        qDebug().noquote() << "Veyra: Failed to load performance memory  -  " +
                                                  QString::fromUtf8(e.what());
                    }
                }
                auto state = [](const std::optional<int>& sessions) {
                    return sessions ? "loaded(" + QString::number(*sessions) + " sessions)"
                                    : QStringLiteral("null");
                };
                qDebug().noquote() << ">>> RAG STATE: modeRag=" + state(memory.modeSessions) +
                                          ", commonRag=" + state(memory.commonSessions);
            }
        }
        CoachPdfSeam coach;
        // Unlike a failed memory load, a failure to get the coach's pages ends the export with a
        // message. For the other two reports `coach` stays empty.
        try {
            if (which == Report::multi && self->c_.coach)
                coach = self->c_.coach->pages(coachMemoryKeyOf(self->request_),
                                              std::string(enumName(self->request_.matchMode)));
        } catch (const std::exception& e) {
            self->show(t.failure + exceptionText(e));
            return;
        }
        // A long practice session's report takes long to draw: it is built on a worker from
        // what this object holds (the request and statistics stay as they are meanwhile), so
        // the window keeps running; the save dialog follows on this thread.
        auto doc = std::make_shared<ReportDocument>();
        // ReportInputs holds references to request_ and stats_, and the captured `self` keeps them
        // alive even if the review closes meanwhile. The result travels in the shared `doc`, which
        // the success handler reads only after the worker has filled it. The coach's pages were
        // fetched beforehand, but whatever the builder calls through `coach` runs on the worker.
        BackgroundJob* job = BackgroundJob::start([self, which, coach, doc](JobControl&) {
            ReportInputs in{self->request_, self->stats_, coach};
            *doc = which == Report::multi    ? self->c_.reports->multiPage(in)
                   : which == Report::single ? self->c_.reports->singlePage(in)
                                             : self->c_.reports->pieChart(in);
        });
        self->view_->showProgress(job);
        // The job passes on the bare reason, so the "Exception: " prefix is added here: "no space"
        // reads "Error generating PDF: Exception: no space".
        QObject::connect(job, &BackgroundJob::failed, job, [self, t](const QString& error) {
            self->show(t.failure + exceptionText(error));
        });
        QObject::connect(job, &BackgroundJob::cancelled, job,
                         [self] { self->show(QStringLiteral("PDF export cancelled")); });
        QObject::connect(job, &BackgroundJob::succeeded, job, [self, t, doc] {
            if (!self->view_->isOpen())
                return;  // the review closed while its report was built
            self->c_.pdfSaver->save(doc->bytes, doc->suggestedName, [self, t](ActionOutcome o) {
                switch (o.kind) {
                    case ActionOutcome::Kind::failed:
                        // The saver's failure text already starts with "Exception: ", so it is not
                        // wrapped again.
                        self->show(t.failure + o.value);
                        break;
                    case ActionOutcome::Kind::cancelled:
                        // Nothing was saved, so nothing is reported as generated.
                        self->show(QStringLiteral("PDF export cancelled"));
                        break;
                    case ActionOutcome::Kind::done:
                        // For the multi-page report, a file saved as "/home/a/review.pdf" shows
                        // "PDF saved: review.pdf".
                        self->show(t.success.isEmpty()
                                       ? QStringLiteral("PDF saved: ") + lastPathPart(o.value)
                                       : t.success);
                        break;
                }
            });
        });
    });
}

void ReviewActions::exportCSV() {
    show(QStringLiteral("Generating CSV export, please wait..."));
    auto self = shared_from_this();
    view_->afterPaint([self] {
        const auto& p = self->request_.player;
        // `in` lives only until this closure returns, so an exporter that answers later must copy
        // what it still needs. The request it refers to lasts longer, because the handler holds
        // `self`.
        const CsvExportInput in{self->request_, self->stats_.actualDuration(),
                                p ? review_texts::categoryText(self->request_) : "Unknown",
                                p ? p->name : "Unknown", review_texts::eventLabel(self->request_)};
        try {
            self->c_.csv->exportSession(in, [self](ActionOutcome o) {
                if (o.kind == ActionOutcome::Kind::done) {
                    if (!self->view_->isOpen())
                        return;
                    self->view_->showCsvSuccess(o.value);
                    self->show(QStringLiteral("CSV exported successfully!"));
                    return;
                }
                // A cancel is worded as a failure, "Error exporting CSV: Exception: Export
                // cancelled", whereas the PDF exports have a message of their own for it. The text
                // of a real failure is shown as the exporter gives it.
                self->show(QStringLiteral("Error exporting CSV: ") +
                           (o.kind == ActionOutcome::Kind::cancelled
                                ? exceptionText(QStringLiteral("Export cancelled"))
                                : o.value));
            });
        } catch (const std::exception& e) {
            // Catches what exportSession throws during the call itself; later failures arrive
            // through the handler.
            self->show(QStringLiteral("Error exporting CSV: ") + exceptionText(e));
        }
    });
}

void ReviewActions::shareMatchReport() {
    show(QStringLiteral("Preparing to share, please wait..."));
    auto self = shared_from_this();
    // No key means the choice was dismissed, and the action then ends without a further message.
    view_->chooseShareTarget([self](std::optional<QString> key) {
        if (!key || !self->view_->isOpen())
            return;
        self->share(*key);
    });
}

// Works in two steps: a capture writes a file, then a route hands that file to the sheet. "image"
// captures the page in view, and the other keys capture all pages into one PDF.
void ReviewActions::share(const QString& key) {
    auto self = shared_from_this();
    const QString message = qs(review_texts::shareMessage(request_));
    auto fail = [self](const QString& error) {
        self->show(QStringLiteral("Error sharing: ") + error);
    };
    // Only failures are shown; a share that went through ends silently.
    auto shared = [fail](ActionOutcome o) {
        if (o.kind == ActionOutcome::Kind::failed)
            fail(o.value);
    };
    // Held by a shared pointer because the capture may answer after this function has returned. It
    // refers to the sheet owned by c_, which the `self` captured beside it keeps alive.
    auto routes = std::make_shared<SocialMediaShare>(*c_.shareSheet);
    if (key == QStringLiteral("image")) {
        c_.capture->captureCurrentPage([self, routes, message, fail, shared](ActionOutcome o) {
            // A cancelled capture counts as a failure too, and the fixed text replaces the reason
            // in o.value.
            if (o.kind != ActionOutcome::Kind::done) {
                fail(exceptionText(QStringLiteral("Failed to capture image")));
                return;
            }
            if (!self->view_->isOpen())
                return;
            routes->shareImage(o.value, message, shared);
        });
        return;
    }
    const auto& p = request_.player;
    // A review without a player passes no name, so the file name starts with "Player".
    const QString name =
        captureFileName(p ? std::optional<std::string>(p->name) : std::nullopt,
                        review_texts::eventLabel(request_), request_.matchType, request_.startTime);
    // `key` is captured by value, since the caller's string may be gone when the capture answers.
    c_.capture->captureAllPages(name, [self, routes, key, message, fail, shared](ActionOutcome o) {
        if (o.kind != ActionOutcome::Kind::done) {
            fail(exceptionText(QStringLiteral("Failed to generate PDF")));
            return;
        }
        if (!self->view_->isOpen())
            return;
        // A key without a branch here goes to the system route.
        if (key == QStringLiteral("whatsapp"))
            routes->shareToWhatsApp(o.value, message, shared);
        else if (key == QStringLiteral("facebook"))
            routes->shareToFacebook(o.value, message, shared);
        else if (key == QStringLiteral("instagram"))
            routes->shareToInstagram(o.value, shared);
        else
            routes->shareViaSystem(o.value, message, shared);
    });
}

}  // namespace korvex
