#pragma once
// Profile sets: the cross-sections of deck trims, rails and skirting, and
// the sweeps that run a chosen section along a path.
//
// The sections are modelled as short pieces extruded along z in the
// railing model; the parts whose names begin "nocol_top" (sections sitting
// on an edge) or "nocol_bot" (sections hanging below it) hold one piece
// each. A ProfileSet reads those parts once, takes the outline of each
// section off the side triangles at the piece's low end, draws a small
// thumbnail of it for the choice lists, and sweeps a profile into meshes.
//
// Thumbnails are named in choice texts by a bitmap handle
// ("#GDIHANDLE#<handle>#"): every thumbnail registers itself under a
// process-wide number while it lives, and the choice lists look the picture
// up with FindThumbnailBitmap.

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/box.h"
#include "geometry/vertex.h"

struct Point3;
class Mesh;
class Part;
class RenderMaterial;

// The registered thumbnail of a bitmap handle; null for a handle that names
// none (0, or a thumbnail already deleted).
const QImage* FindThumbnailBitmap(uint32_t handle);

class Profile {
 public:
  static constexpr int kThumbnailWidth = 20;
  static constexpr int kThumbnailHeight = 16;

  Profile() = default;
  ~Profile();
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  // Draws the outline filled black on white into the 20 x 16 thumbnail and
  // registers it under a bitmap handle (once; later calls redraw it).
  void MakeThumbnail();

  const QImage& Thumbnail() const { return thumbnail_; }
  // The thumbnail's bitmap handle; 0 before MakeThumbnail.
  uint32_t ThumbnailHandle() const { return handle_; }

  // The digits after the prefix in the part's name (0 without any).
  int32_t number = 0;
  QString displayName;
  QString sizeText;
  // The section, closed (the last point lies on the first); both vertices
  // of every side edge are kept, so a sharp corner has two points. z is
  // measured from the piece's low end, u is the running length / 12.5.
  std::vector<Vertex> outline;
  // Twice the larger of |minimum x| and |maximum x| of the piece.
  float width = 0.0f;
  // Top profiles: the piece's maximum y; bottom profiles: minus its minimum
  // y; at least 0.25.
  float height = 0.0f;
  BoundingBox bounds;
  bool chrome = false;

 private:
  QImage thumbnail_;
  uint32_t handle_ = 0;
};

class ProfileSet {
 public:
  // The model whose parts hold the sections.
  static const QString& ModelPath();
  // The texture and render kind of chrome profiles.
  static constexpr const char* kChromeTexture = "data\\accessory\\texture\\chrome.tga";
  static constexpr int kChromeRenderKind = 11;

  // An empty set of top (or bottom) profiles; nothing is read until asked.
  explicit ProfileSet(bool top);
  ~ProfileSet();
  ProfileSet(const ProfileSet&) = delete;
  ProfileSet& operator=(const ProfileSet&) = delete;

  bool IsTop() const { return top_; }
  const QString& Prefix() const;

  // Reads the profiles from a fresh instance of the model unless they are
  // there: every part of the set's prefix in tree order, then sorted by
  // number. A model without such profiles leaves the set empty (and the
  // next request tries again).
  void Load();
  // The profiles for a choice list, comma-separated, each as
  // "#GDIHANDLE#<handle>#<display name>". Loads when needed.
  const QString& GetChoiceText();
  // The profile at the index, or null past the end. Loads when needed.
  const Profile* Get(int index);
  // Loaded profiles.
  int Count() const { return static_cast<int>(profiles_.size()); }

  // Sweeps the profile along the path and appends the meshes to the list.
  // One section direction and one section scale per path point: the line
  // along which the section lies (across the path on straight runs, the
  // mitre line at corners) and its stretch along that line. Caps close the
  // ends; tiltStart tilts the first section by the first direction's
  // elevation. Nothing is made for a bad index, an empty profile, fewer
  // than two path points or direction or scale counts other than the
  // point count. A chrome profile gets a chrome material of its own.
  void Sweep(std::vector<Mesh*>& meshes, int profileIndex, const std::vector<Point3>& path,
             const std::vector<Point3>& directions, const std::vector<float>& scales,
             const RenderMaterial& material, bool capStart, bool capEnd, bool tiltStart);

  // Extracts the profile of one part (its first mesh, or its descendants'
  // first) and appends it; nothing when the piece has no closed section of
  // side triangles at its low end.
  void AddProfile(Part& part, const QString& prefix);

 private:
  void BuildChoiceText();

  bool top_;
  std::vector<std::unique_ptr<Profile>> profiles_;
  QString choiceText_;
};
