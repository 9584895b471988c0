/*
 * Filters the help topics by category and search text, working the result out afresh on each call,
 * so a changed search needs no refresh step.
 */
#include "core/help/help_model.h"

namespace korvex {

// versionText_ must stay declared before topics_, since members initialise in declaration order
// and helpTopics reads it.
HelpModel::HelpModel()
    : selectedCategory_(help_text::kAll),
      versionText_(help_text::kPendingVersion),
      topics_(helpTopics(versionText_)) {}

void HelpModel::setVersionText(const QString& text) {
    versionText_ = text;
    // Replaces every element, so references into the old list end, while indices still name the
    // same topics.
    topics_ = helpTopics(versionText_);
}

bool HelpModel::matches(const HelpTopic& topic) const {
    if (selectedCategory_ != QLatin1String(help_text::kAll) &&
        selectedCategory_ != topic.category) {
        return false;
    }
    if (searchText_.isEmpty())
        return true;
    const QString needle = searchText_.toLower();
    return topic.title.toLower().contains(needle) || topic.subtitle.toLower().contains(needle) ||
           topic.body.toLower().contains(needle);
}

std::vector<int> HelpModel::filteredIndices() const {
    std::vector<int> indices;
    for (int i = 0; i < static_cast<int>(topics_.size()); ++i) {
        if (matches(topics_[i]))
            indices.push_back(i);
    }
    return indices;
}

std::vector<HelpTopic> HelpModel::filteredItems() const {
    std::vector<HelpTopic> items;
    for (int i : filteredIndices())
        items.push_back(topics_[i]);
    return items;
}

QString HelpModel::countLine(int count) {
    return QString::number(count) + QLatin1String(help_text::kTopicsSuffix);
}

}  // namespace korvex
