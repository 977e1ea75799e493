/*
 * Turns a profile name and the shooting values into one correction record with distortion, TCA and
 * vignetting terms. The record starts with only the amounts set, and a section raises its flag
 * when the lens has entries for it. For a file, the path is discovery, metadata, choice of name,
 * camera crop factor, then the record. The functions that read the database take its mutex
 * themselves and copy values out before returning, so they must not be called with it held.
 */
#include <algorithm>
#include <cmath>

#include "raw/lens/lens_database_state.h"
#include "raw/raw_engine.h"

namespace korvi::raw {

namespace {

// NaN needs its own test: std::max(a, 0.0f) returns its first argument when the comparison is
// false, so NaN would pass through. There is no upper limit.
float amount(float a) { return std::isnan(a) ? 0.0f : std::max(a, 0.0f); }

HeskLensCorrection neutral_record(float distortion, float vignetting, float tca) {
  HeskLensCorrection r;
  r.distScale = amount(distortion);
  r.vigScale = amount(vignetting);
  r.tcaScale = amount(tca);
  return r;
}

std::string lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Exact names are tried over the whole list before scoring begins, so a similar lens earlier in
// the list cannot win over the named one. The result points into db.lenses and holds only while
// the caller keeps the mutex.
const HeskLensRecord* find_lens(const HeskLensDatabase& db, const std::string& name) {
  const std::string wanted = lower(HeskLensTrim(name));
  for (const HeskLensRecord& lens : db.lenses) {
    if (lower(HeskLensProfileName(lens.maker, lens.model)) == wanted) return &lens;
    // An English model reading "fixed lens" does not tell one built-in lens from another, so it
    // takes no part in the comparison.
    if (!lens.modelEn.empty() && !HeskLensIsFixedLens(lens.modelEn) &&
        lower(HeskLensProfileName(lens.maker, lens.modelEn)) == wanted)
      return &lens;
  }
  const HeskLensRecord* best = nullptr;
  double best_score = 0;
  for (const HeskLensRecord& lens : db.lenses) {
    double score = HeskLensNameSimilarity(lens.model, name);
    if (!lens.modelEn.empty() && !HeskLensIsFixedLens(lens.modelEn))
      score = std::max(score, HeskLensNameSimilarity(lens.modelEn, name));
    if (score > best_score) {
      best_score = score;
      best = &lens;
    }
  }
  // A maker word in the query costs little: "maker 50mm f/1.8" against "50mm f/1.8" scores 6/7 =
  // 0.86 and passes. With "50mm f/1.4" as the model it drops to 4/8 = 0.5 and fails.
  return best && best_score >= 0.72 ? best : nullptr;
}

// The bracketing pair of a sorted focal list for F: indices and weight.
template <typename Entry>
void bracket(const std::vector<Entry>& sorted, float f, std::size_t* i, std::size_t* j, float* t) {
  // The list must not be empty, or size() - 1 wraps around; callers check first.
  const std::size_t last = sorted.size() - 1;
  *t = 0;
  // Outside the calibrated range the end entry is used as it is, without extrapolation.
  if (f <= sorted.front().focal) {
    *i = *j = 0;
    return;
  }
  *i = *j = last;
  if (f >= sorted.back().focal || sorted.size() == 1) return;
  for (std::size_t k = 0; k + 1 < sorted.size(); ++k) {
    if (sorted[k].focal <= f && f <= sorted[k + 1].focal) {
      *i = k;
      *j = k + 1;
      // Between entries at 24 and 70, f = 35 gives t = 11 / 46 = 0.24. Two entries at the same
      // focal would divide by zero, so t stays 0 and the first is used.
      const float span = sorted[k + 1].focal - sorted[k].focal;
      *t = span > 0.00001f ? (f - sorted[k].focal) / span : 0.0f;
      return;
    }
  }
}

// Among the entries at focal v, the nearest aperture wins; at equal aperture gaps, the distance
// nearest 1000 does. For aperture 5, an f/5.6 entry (gap 0.6) beats an f/4 one (gap 1.0). Null
// when no entry has that focal.
const HeskVignettingEntry* pick_vignetting(const std::vector<HeskVignettingEntry>& entries, float v, float aperture) {
  const HeskVignettingEntry* choice = nullptr;
  for (const HeskVignettingEntry& e : entries) {
    if (std::fabs(e.focal - v) > 0.01f) continue;
    if (!choice) {
      choice = &e;
      continue;
    }
    const float da = std::fabs(e.aperture - aperture), dc = std::fabs(choice->aperture - aperture);
    if (da < dc - 0.0001f) {
      choice = &e;
    } else if (std::fabs(da - dc) <= 0.0001f &&
               std::fabs(e.distance - 1000.0f) < std::fabs(choice->distance - 1000.0f)) {
      choice = &e;
    }
  }
  return choice;
}

}  // namespace

HeskLensCorrection HeskLensCorrectionForProfile(const std::string& name, float focalLength, float aperture,
                                                float cameraCropFactor, float distortionAmount,
                                                float vignettingAmount, float tcaAmount) {
  HeskLensCorrection r = korvi::raw::neutral_record(distortionAmount, vignettingAmount, tcaAmount);
  if (name.empty()) return r;
  LensDatabaseState& s = lens_database_state();
  std::lock_guard lock(s.mutex);
  korvi::raw::HeskLensDBLoad(s);
  const HeskLensRecord* lens = korvi::raw::find_lens(s.db, name);
  if (!lens) return r;
  // A lens calibrated at crop 1.0 on a 1.5 camera gives 0.67. An unknown camera comes in as 0 and
  // leaves the default scale.
  if (lens->cropFactor > 0.05f && cameraCropFactor > 0.05f) r.radiusScale = lens->cropFactor / cameraCropFactor;
  r.aspectRatio = lens->aspectRatio;

  if (!lens->distortion.empty()) {
    // Sorted as a copy, because the record belongs to the shared database and is read-only here.
    std::vector<HeskDistortionEntry> d = lens->distortion;
    std::sort(d.begin(), d.end(), [](const auto& a, const auto& b) { return a.focal < b.focal; });
    // Without a focal length in the metadata, the shortest calibrated focal stands in.
    const float f = focalLength > 0 ? focalLength : d.front().focal;
    std::size_t i = 0, j = 0;
    float t = 0;
    korvi::raw::bracket(d, f, &i, &j, &t);
    r.hasDistortion = true;
    r.distModel = d[i].model;
    r.k1 = d[i].p1;
    r.k2 = d[i].p2;
    r.k3 = d[i].p3;
    // Terms of different models mean different things and cannot be blended, so in that case the
    // entry at the shorter focal is used alone.
    if (i != j && d[j].model == d[i].model) {
      r.k1 += t * (d[j].p1 - d[i].p1);
      r.k2 += t * (d[j].p2 - d[i].p2);
      r.k3 += t * (d[j].p3 - d[i].p3);
    }
  }

  if (!lens->tca.empty()) {
    std::vector<HeskTCAEntry> c = lens->tca;
    std::sort(c.begin(), c.end(), [](const auto& a, const auto& b) { return a.focal < b.focal; });
    const float f = focalLength > 0 ? focalLength : c.front().focal;
    std::size_t i = 0, j = 0;
    float t = 0;
    korvi::raw::bracket(c, f, &i, &j, &t);
    r.hasTCA = true;
    r.tcaRv = c[i].vr + t * (c[j].vr - c[i].vr);
    r.tcaRc = c[i].cr + t * (c[j].cr - c[i].cr);
    r.tcaRb = c[i].br + t * (c[j].br - c[i].br);
    r.tcaBv = c[i].vb + t * (c[j].vb - c[i].vb);
    r.tcaBc = c[i].cb + t * (c[j].cb - c[i].cb);
    r.tcaBb = c[i].bb + t * (c[j].bb - c[i].bb);
    // A result that leaves red and blue where they are counts as no TCA at all.
    if (std::fabs(r.tcaRv - 1) < 0.000001f && std::fabs(r.tcaBv - 1) < 0.000001f && r.tcaRc == 0 && r.tcaRb == 0 &&
        r.tcaBc == 0 && r.tcaBb == 0)
      r.hasTCA = false;
  }

  if (!lens->vignetting.empty()) {
    const float a = aperture > 0 ? aperture : 5.6f;
    // A focal usually has several vignetting entries, for different apertures and distances. The
    // bracketing therefore runs over distinct focals, and pick_vignetting then chooses one entry
    // at either end.
    std::vector<float> focals;
    for (const HeskVignettingEntry& e : lens->vignetting) {
      bool near = false;
      for (float v : focals) near = near || std::fabs(v - e.focal) < 0.01f;
      if (!near) focals.push_back(e.focal);
    }
    std::sort(focals.begin(), focals.end());
    const float f = focalLength > 0 ? focalLength : focals.front();
    const HeskVignettingEntry* m = nullptr;
    const HeskVignettingEntry* o = nullptr;
    float t = 0;
    if (f <= focals.front()) {
      m = o = korvi::raw::pick_vignetting(lens->vignetting, focals.front(), a);
    } else if (f >= focals.back()) {
      m = o = korvi::raw::pick_vignetting(lens->vignetting, focals.back(), a);
    } else {
      for (std::size_t k = 0; k + 1 < focals.size(); ++k) {
        if (focals[k] <= f && f <= focals[k + 1]) {
          m = korvi::raw::pick_vignetting(lens->vignetting, focals[k], a);
          o = korvi::raw::pick_vignetting(lens->vignetting, focals[k + 1], a);
          const float span = focals[k + 1] - focals[k];
          t = span > 0.0001f ? (f - focals[k]) / span : 0.0f;
          break;
        }
      }
    }
    if (m && o) {
      r.hasVignetting = true;
      r.v1 = m->k1 + t * (o->k1 - m->k1);
      r.v2 = m->k2 + t * (o->k2 - m->k2);
      r.v3 = m->k3 + t * (o->k3 - m->k3);
    }
  }
  return r;
}

// Returns 0 when the camera is not found, which HeskLensCorrectionForProfile takes as unknown.
float HeskLensCameraCropFactor(const HeskFileLensInfo& info) {
  LensDatabaseState& s = lens_database_state();
  std::lock_guard lock(s.mutex);
  korvi::raw::HeskLensDBLoad(s);
  const HeskCameraRecord* camera = korvi::raw::HeskLensFindCamera(s.db, info);
  return camera ? camera->cropFactor : 0.0f;
}

std::string HeskLensDisplayLine(const HeskFileLensInfo& info, const std::string& profileName) {
  std::string left = HeskLensTrim(info.model);
  if (left.empty()) left = HeskLensTrim(info.make);
  std::string right = HeskLensTrim(profileName);
  if (right.empty()) right = HeskLensTrim(info.lensModel);
  // The bytes C2 B7 are a middle dot in UTF-8; it appears only when both sides have text.
  if (!left.empty() && !right.empty()) return left + " \xC2\xB7 " + right;
  return left.empty() ? right : left;
}

HeskLensCorrection HeskLensCorrectionForFile(const std::string& path, const HeskLensSettings& settings,
                                             std::string* profileNameUsed, std::string* caption) {
  // Cleared before any early return, so the caller never sees text from a previous file.
  if (profileNameUsed) profileNameUsed->clear();
  if (caption) caption->clear();
  HeskLensCorrection off;
  if (!settings.enabled || !HeskLensDBDiscover()) return off;
  const HeskFileLensInfo info = HeskLensFileInfoForPath(path);
  std::string name = settings.profileName;
  // A profile chosen by hand wins; automatic matching only fills an empty name.
  if (name.empty() && settings.automatic) name = HeskLensAutoProfile(info);
  if (profileNameUsed) *profileNameUsed = name;
  if (caption) *caption = HeskLensDisplayLine(info, name);
  if (name.empty()) return off;
  // The crop factor is an argument, so its lock is released before HeskLensCorrectionForProfile
  // takes the same non-recursive mutex.
  return HeskLensCorrectionForProfile(name, info.focalLength, info.fNumber, HeskLensCameraCropFactor(info),
                                      settings.distortionAmount, settings.vignettingAmount, settings.tcaAmount);
}

}  // namespace korvi::raw
