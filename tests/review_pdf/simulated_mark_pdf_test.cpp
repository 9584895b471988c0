// The reports of a session with the developer tool's shots say so in their header.
#include <gtest/gtest.h>

#include "pdf_fixtures.h"
#include "review/pdf/session_reports.h"

namespace korvex {
namespace {

using test::PdfProbe;

TEST(SimulatedShotsInReports, TheHeaderCarriesTheMarkOnlyForSimulatedShots) {
    for (bool simulated : {false, true}) {
        ReviewRequest r = test::airRifleMatch60();
        r.simulatedShots = simulated;
        for (const auto& [name, bytes] : {std::pair{"multi-page", buildSessionReviewPdf(r)},
                                          std::pair{"single-page", buildSinglePagePdf(r)}}) {
            SCOPED_TRACE(std::string(name) + (simulated ? ", simulated" : ", real"));
            const QString first = PdfProbe(bytes).text(1).simplified();
            EXPECT_EQ(first.contains("Simulated shots (developer tool)"), simulated)
                << first.toStdString();
        }
    }
}

}  // namespace
}  // namespace korvex
