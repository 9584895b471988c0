/*
 * Sets the current series and the sighting page flag, signalling only real changes.
 */
#include "match/match_session.h"

namespace korvex {

void MatchSession::updateCurrentSeriesIndex(int index) {
    if (disposed_ || index < 0 || index >= static_cast<int>(series_.size()) ||
        index == currentSeriesIndex_)
        return;
    // Filing a shot raises an index below nextSeriesIndex_ to it, so a step back lasts only until
    // then.
    currentSeriesIndex_ = index;
    emit seriesIndexChanged(index);
    emit stateChanged();
}

void MatchSession::setSightingPageSwitch(bool on) {
    if (disposed_ || showSightingPage_ == on)
        return;
    showSightingPage_ = on;
    emit stateChanged();
}

}  // namespace korvex
