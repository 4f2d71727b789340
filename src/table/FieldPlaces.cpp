#include "table/FieldPlaces.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace zorbel {
namespace {

WarnedField Warned(const Descriptor& descriptor, const LineColumns& place) {
  return {descriptor.field.name, place};
}

// Why the places the descriptors give cannot be used, or nothing when they can: every field
// must lie inside the line, and no two may share a column.
std::optional<LayoutWarning> PlacesRefused(const std::vector<Descriptor>& descriptors,
                                           const std::vector<LineColumns>& places,
                                           int64_t lineLength) {
  std::vector<std::size_t> order(places.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const LineColumns& place = places[i];
    if (place.last < place.first) {
      return LayoutWarning{.kind = LayoutWarningKind::kPlacedFieldOfLengthZero,
                           .fields = {Warned(descriptors[i], place)}};
    }
    if (place.first < 1 || place.last > lineLength) {
      return LayoutWarning{.kind = LayoutWarningKind::kPlacedOutsideTheLine,
                           .fields = {Warned(descriptors[i], place)},
                           .lineLength = lineLength};
    }
    order[i] = i;
  }
  std::sort(order.begin(), order.end(),
            [&places](std::size_t a, std::size_t b) { return places[a].first < places[b].first; });
  for (std::size_t k = 1; k < order.size(); ++k) {
    const std::size_t before = order[k - 1];
    const std::size_t after = order[k];
    if (places[after].first <= places[before].last) {
      return LayoutWarning{.kind = LayoutWarningKind::kPlacesOverlap,
                           .fields = {Warned(descriptors[before], places[before]),
                                      Warned(descriptors[after], places[after])}};
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<FieldLayout> PlaceFields(std::vector<Descriptor>& descriptors, int lineLength,
                                     std::vector<LayoutWarning>& warnings) {
  std::vector<LineColumns> places;
  int64_t next = 1;
  for (const Descriptor& descriptor : descriptors) {
    places.push_back({next, next + descriptor.field.length - 1});
    next += descriptor.field.length;
  }
  const bool placesGiven =
      std::any_of(descriptors.begin(), descriptors.end(),
                  [](const Descriptor& descriptor) { return descriptor.displacement != 0; });
  if (placesGiven) {
    std::vector<LineColumns> given;
    for (const Descriptor& descriptor : descriptors) {
      const int64_t first = descriptor.displacement;
      given.push_back({first, first + descriptor.field.length - 1});
    }
    if (auto refused = PlacesRefused(descriptors, given, lineLength)) {
      warnings.push_back(std::move(*refused));
    } else {
      places = std::move(given);
    }
  }

  std::vector<FieldLayout> fields;
  LayoutWarning leftOut{.kind = LayoutWarningKind::kFieldsLeftOut, .lineLength = lineLength};
  for (std::size_t i = 0; i < descriptors.size(); ++i) {
    FieldLayout& field = descriptors[i].field;
    const LineColumns& place = places[i];
    if (place.last < place.first || place.first > lineLength) {
      leftOut.fields.push_back(Warned(descriptors[i], place));
      continue;
    }
    if (place.last > lineLength) {
      warnings.push_back({.kind = LayoutWarningKind::kFieldCutAtTheLineEnd,
                          .fields = {Warned(descriptors[i], place)},
                          .lineLength = lineLength});
    }
    field.first = static_cast<int>(place.first);
    field.last = static_cast<int>(std::min<int64_t>(place.last, lineLength));
    fields.push_back(std::move(field));
  }
  if (!leftOut.fields.empty()) warnings.push_back(std::move(leftOut));
  return fields;
}

}  // namespace zorbel
