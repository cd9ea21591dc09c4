#include "app/helptopics.h"

#include <iterator>

namespace helptopics_detail {

struct Renumbered {
  int full;   // the full edition's topic
  int photo;  // the photo edition's; 0: the book's contents
};

constexpr Renumbered kPhotoTopics[] = {
    // Dialogs.
    {835, 0},    // angle and distance
    {634, 270},  // brightness
    {612, 0},    // movies
    {633, 269},  // custom material
    {632, 268},  // layers
    {570, 0},    // saved views
    {793, 287},  // environment
    {795, 285},  // growth
    {796, 286},  // program and graphics settings
    {654, 218},  // welcome
    {769, 296},  // material list
    {689, 235},  // plant names, search and zones
    {616, 254},  // plant selection
    {575, 282},  // screenshot
    {767, 281},  // picture to file
    {631, 267},  // show and hide
    {712, 0},    // smoothness
    // Wizards: the photo edition's book has the import and plant wizards.
    {815, 0},    // house
    {817, 0},    // landscape
    {819, 292},  // model import
    {820, 290},  // picture import
    {813, 0},    // pond
    {822, 0},    // model creation
    {818, 0},    // swimming pool
    {821, 293},  // plant creation
    // Tools.
    {646, 0},    // chamfer
    {647, 0},    // fillet
    {621, 0},    // mirror
    {620, 0},    // offset
    {567, 0},    // orbit
    {563, 230},  // pan
    {618, 256},  // rotate
    {619, 257},  // scale
    {644, 276},  // rotate points
    {645, 277},  // scale points
    {566, 233},  // zoom to a rectangle
    {564, 231},  // zoom
};

}  // namespace helptopics_detail

int EditionHelpTopic(int topic, Edition edition) {
  if (edition != Edition::Photo) return topic;
  for (const helptopics_detail::Renumbered& entry : helptopics_detail::kPhotoTopics) {
    if (entry.full == topic) return entry.photo;
  }
  return topic;
}
