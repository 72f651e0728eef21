/*
 * Decides whether a font file's internal offsets and counts agree with its real length, so that
 * stb_truetype can then follow them. One pass goes from the table directory through metrics,
 * character map, outlines and kerning, and stops at the first problem, whose text ends up in the
 * Result; Font::readFace turns that text into a FontFormatError. Positions are absolute offsets
 * into the file kept in 64 bits, and a Span is asked whether it holds a range before the range is
 * read. The order of the steps matters: the directory supplies the table spans, and the metrics
 * supply the glyph count and location format that the outline checks depend on.
 */
#include "engine/ui/FontCheck.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace pelmora {

namespace engine::fontcheck {

namespace {

using u64 = std::uint64_t;

/// A stretch of the file (a table, a subtable) that reads must stay inside.
struct Span {
  // Absolute position in the file and length in bytes, not a pointer and not relative to an
  // enclosing table.
  u64 at = 0, size = 0;
  // The comparisons run in this order so that neither subtraction wraps: `from - at` is taken only
  // once `from >= at`, and `size - (from - at)` only once that difference fits. No sum is formed,
  // so a huge `n` cannot overflow. With at 100 and size 20, holds(110, 10) is true and holds(110,
  // 11) is false.
  bool holds(u64 from, u64 n) const { return from >= at && from - at <= size && n <= size - (from - at); }
  u64 end() const { return at + size; }
};

// A table of the directory. While `found` is false the span is zero and must not be read; optional
// tables are skipped on that flag.
struct Table {
  Span span;
  bool found = false;
};

// Far beyond any real font; a glyph made of copies of copies could otherwise grow without bound.
constexpr u64 kMaxGlyphPoints = 1u << 18;
// Bounds the recursion of glyph(), and with it the stack: the outermost glyph is depth 0, so depth
// 16 still passes and 17 is refused.
constexpr int kMaxCompositeDepth = 16;

// Holds the state of one check, so an object is good for a single run(). It borrows the bytes, and
// `named_` points at its own members: a copy would still fill the tables of the object it was
// copied from.
class Checker {
 public:
  using u64 = fontcheck::u64;
  explicit Checker(std::span<const std::uint8_t> data) : d_(data), file_{0, data.size()} {}

  Result run() {
    Result r;
    // The chain stops at the first step that returns false. Later steps read spans, `glyphs_` and
    // `locaFormat_` without testing them again, so a step cannot move ahead of the one that sets
    // its input.
    if (!fontStart(r.offset) || !tables(static_cast<u64>(r.offset)) || !metrics() || !characterMap() ||
        !outlines() || !kerning() || !positioning())
      r.problem = problem_;
    return r;
  }

 private:
  // Returns false so that a check can end with `return fail(...)`. The first message is kept,
  // since the innermost check to fail knows the cause best.
  bool fail(std::string why) {
    if (problem_.empty()) problem_ = std::move(why);
    return false;
  }
  // These readers do no bounds check: the caller must have asked a Span first. Values are
  // big-endian, so the bytes 01 02 read as 258.
  std::uint8_t u8(u64 at) const { return d_[at]; }
  std::uint16_t u16(u64 at) const { return static_cast<std::uint16_t>(d_[at] << 8 | d_[at + 1]); }
  std::int16_t s16(u64 at) const { return static_cast<std::int16_t>(u16(at)); }
  std::uint32_t u32(u64 at) const { return static_cast<std::uint32_t>(u16(at)) << 16 | u16(at + 2); }
  bool tagIs(u64 at, const char* tag) const { return std::memcmp(&d_[at], tag, 4) == 0; }
  bool isFontTag(u64 at) const {
    // The fourth entry is the version number 1.0 as raw bytes rather than text, hence memcmp over
    // four bytes and no string comparison.
    static constexpr std::array<std::array<char, 4>, 5> kTags = {
        {{'1', 0, 0, 0}, {'t', 'y', 'p', '1'}, {'O', 'T', 'T', 'O'}, {0, 1, 0, 0}, {'t', 'r', 'u', 'e'}}};
    for (const auto& t : kTags)
      if (std::memcmp(&d_[at], t.data(), 4) == 0) return true;
    return false;
  }

  bool fontStart(int& offset) {
    // Twelve bytes are the fixed header ahead of the table directory; tables() relies on this
    // check when it reads the table count at offset 4.
    if (!file_.holds(0, 12)) return fail("the file is too short (" + std::to_string(d_.size()) + " bytes)");
    u64 start = 0;
    // In a collection only the first font is used. Its start is read from byte 12 and needs a
    // check of its own, because it can point anywhere. Table offsets inside it still count from
    // the start of the file.
    if (tagIs(0, "ttcf")) {
      if (!file_.holds(0, 16)) return fail("the font collection is cut short");
      if (u32(8) == 0) return fail("the font collection holds no font");
      start = u32(12);
      if (!file_.holds(start, 12)) return fail("the collection's first font lies outside the file");
    }
    if (!isFontTag(start)) return fail("not a TrueType or OpenType font");
    offset = static_cast<int>(start);
    return true;
  }

  bool tables(u64 start) {
    const u64 count = u16(start + 4);
    // Directory records are 16 bytes each and follow the 12-byte header, so 3 tables need 48 bytes
    // from start + 12.
    if (!file_.holds(start + 12, 16 * count))
      return fail("the table directory runs past the end of the file");
    for (u64 i = 0; i < count; ++i) {
      const u64 entry = start + 12 + 16 * i;
      // A record holds tag, checksum, offset and length, so the last two sit at 8 and 12. Tables
      // that nothing here uses are held to the file's bounds as well.
      const Span s{u32(entry + 8), u32(entry + 12)};
      if (!file_.holds(s.at, s.size)) {
        return fail("table '" + std::string(reinterpret_cast<const char*>(&d_[entry]), 4) +
                    "' lies outside the file (offset " + std::to_string(s.at) + ", " +
                    std::to_string(s.size) + " bytes, file " + std::to_string(d_.size()) + " bytes)");
      }
      // The reader takes the first table of each name, and sees offset 0 as no table.
      for (auto& [tag, table] : named_)
        if (tagIs(entry, tag) && !table->found && s.at != 0) *table = {s, true};
    }
    for (const char* required : {"cmap", "head", "hhea", "hmtx", "maxp"}) {
      for (auto& [tag, table] : named_)
        if (std::strcmp(tag, required) == 0 && !table->found)
          return fail(std::string("the font has no '") + required + "' table");
    }
    // Either kind of outline will do. When both are present outlines() takes 'glyf', so 'loca' is
    // demanded whenever 'glyf' exists, even beside 'CFF '.
    if (glyf_.found && !loca_.found) return fail("the font has glyph outlines but no 'loca' table");
    if (!glyf_.found && !cff_.found) return fail("the font has no glyph outlines ('glyf' or 'CFF ')");
    return true;
  }

  bool metrics() {
    // 54 bytes reach past the location format at offset 50, the last field read from this table.
    if (!head_.span.holds(head_.span.at, 54)) return fail("the 'head' table is too short");
    const unsigned unitsPerEm = u16(head_.span.at + 18);
    if (unitsPerEm < 16 || unitsPerEm > 16384)
      return fail("units per em of " + std::to_string(unitsPerEm) + " is outside 16..16384");
    // 0 means 'loca' stores 16-bit offsets divided by two, 1 means plain 32-bit offsets. Without
    // 'glyf' the value is never used, so it is not judged then.
    locaFormat_ = s16(head_.span.at + 50);
    if (glyf_.found && locaFormat_ != 0 && locaFormat_ != 1)
      return fail("unknown glyph location format " + std::to_string(locaFormat_));
    if (!maxp_.span.holds(maxp_.span.at, 6)) return fail("the 'maxp' table is too short");
    glyphs_ = u16(maxp_.span.at + 4);
    if (glyphs_ == 0) return fail("the font has no glyphs");
    if (!hhea_.span.holds(hhea_.span.at, 36)) return fail("the 'hhea' table is too short");
    const u64 longMetrics = u16(hhea_.span.at + 34);
    // Glyphs beyond the long records reuse the advance of the last one, so with none listed there
    // would be no record to take it from.
    if (longMetrics == 0) return fail("the 'hhea' table lists no glyph advances");
    // Long records take 4 bytes (advance and side bearing), the remaining glyphs 2 (side bearing
    // only). For 100 glyphs with 90 long records that is 360 + 20 = 380 bytes.
    const u64 need = 4 * longMetrics + (glyphs_ > longMetrics ? 2 * (glyphs_ - longMetrics) : 0);
    if (hmtx_.span.size < need)
      return fail("the 'hmtx' table has " + std::to_string(hmtx_.span.size) + " bytes, " +
                  std::to_string(need) + " are needed for " + std::to_string(glyphs_) + " glyphs");
    return true;
  }

  bool characterMap() {
    const Span cmap = cmap_.span;
    if (!cmap.holds(cmap.at, 4)) return fail("the 'cmap' table is too short");
    const u64 count = u16(cmap.at + 2);
    if (!cmap.holds(cmap.at + 4, 8 * count)) return fail("the 'cmap' table's encodings run past its end");
    // The reader keeps the last Unicode encoding it finds.
    u64 chosen = 0;
    bool found = false;
    for (u64 i = 0; i < count; ++i) {
      const u64 record = cmap.at + 4 + 8 * i;
      const unsigned platform = u16(record), encoding = u16(record + 2);
      if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
        // No break here: a later match replaces an earlier one, so that the subtable checked is
        // the one that will be read. The offset counts from the start of 'cmap'.
        chosen = cmap.at + u32(record + 4);
        found = true;
      }
    }
    if (!found) return fail("the font maps no Unicode characters");
    if (!cmap.holds(chosen, 4)) return fail("the character map lies outside the 'cmap' table");
    const unsigned format = u16(chosen);
    // The check above put `chosen` inside the table, so this subtraction cannot wrap. The span
    // runs to the end of 'cmap', not to the length the subtable declares.
    const Span in{chosen, cmap.end() - chosen};
    switch (format) {
      case 0:
        // Format 0 states its own length in bytes at offset 2; the glyph bytes looked up lie
        // within that length.
        if (!in.holds(chosen, u16(chosen + 2))) return fail("the character map runs past its table");
        return true;
      case 6:
        // The first test must pass before the count at offset 8 is read. Five entries then need 10
        // bytes of header and 10 of glyph numbers.
        if (!in.holds(chosen, 10) || !in.holds(chosen + 10, 2 * u64(u16(chosen + 8))))
          return fail("the character map runs past its table");
        return true;
      case 4:
        return segmentMap(in);
      case 12:
      case 13:
        // The group count has 32 bits and is widened before the multiplication; in 32 bits, 12
        // times a large count could wrap to a small size and pass.
        if (!in.holds(chosen, 16) || !in.holds(chosen + 16, 12 * u64(u32(chosen + 12))))
          return fail("the character map's groups run past its table");
        return true;
      default:
        return fail("character map format " + std::to_string(format) + " is not supported");
    }
  }

  // Format 4: parallel arrays of segment ends, starts, deltas and offsets, followed by glyph
  // numbers that the offsets point into.
  bool segmentMap(const Span& in) {
    const u64 m = in.at;
    if (!in.holds(m, 14)) return fail("the character map is too short");
    // The header stores twice the number of segments, hence the shift.
    const u64 segments = u16(m + 6) >> 1;
    if (segments == 0) return fail("the character map has no segments");
    // Four arrays of 2 bytes per segment, plus 2 bytes of padding after the ends: 3 segments need
    // 26 bytes.
    if (!in.holds(m + 14, 8 * segments + 2)) return fail("the character map's segments run past its table");
    // The segment search starts at rangeShift and steps by halves of searchRange: each step must
    // stay inside the list, whatever the header says.
    const u64 searchRange = u16(m + 8) >> 1, entrySelector = u16(m + 10), rangeShift = u16(m + 12) >> 1;
    // A 16-bit range is used up after 16 halvings, so more steps mean nothing, and the limit keeps
    // the shift below the width of u64, where it would be undefined.
    if (entrySelector > 16) return fail("the character map's search header is inconsistent");
    // The furthest segment the search can touch, if every step goes forward. For 39 segments the
    // halved header values are range 32 and shift 7 with 5 steps: 7 + 16 + 8 + 4 + 2 + 1 = 38, the
    // last valid index.
    u64 reach = rangeShift;
    for (u64 k = 1; k <= entrySelector; ++k) reach += searchRange >> k;
    if (reach >= segments) return fail("the character map's search header is inconsistent");
    // The extra 2 skips the padding word between ends and starts; 4 bytes per segment then skip
    // both starts and deltas.
    const u64 ends = m + 14, starts = ends + 2 * segments + 2, offsets = starts + 4 * segments;
    for (u64 i = 0; i < segments; ++i) {
      const u64 first = u16(starts + 2 * i), last = u16(ends + 2 * i), offset = u16(offsets + 2 * i);
      // Offset 0 means the glyph comes from the delta alone, with no table read, and a segment
      // whose first exceeds its last matches no character.
      if (offset == 0 || first > last) continue;
      // The offset counts from the position of its own word, not from the start of the map. A
      // segment from 65 to 90 reads 26 glyph numbers, 52 bytes.
      if (!in.holds(offsets + 2 * i + offset, 2 * (last - first + 1)))
        return fail("segment " + std::to_string(i) + " of the character map points past its table");
    }
    return true;
  }

  /// Where glyph `g`'s outline lies in 'glyf' (empty when it has none).
  Span glyphData(u64 g) const {
    const u64 at = loca_.span.at;
    // A glyph ends where the next one starts, so entry g + 1 is read too. Short entries 10 and 25
    // mean bytes 20 to 50 of 'glyf'.
    const u64 a = locaFormat_ == 0 ? 2 * u64(u16(at + 2 * g)) : u32(at + 4 * g);
    const u64 b = locaFormat_ == 0 ? 2 * u64(u16(at + 2 * g + 2)) : u32(at + 4 * g + 4);
    return {glyf_.span.at + a, b > a ? b - a : 0};
  }

  bool outlines() {
    if (!glyf_.found) return compactOutlines();
    // One entry more than there are glyphs, for the end of the last one.
    const u64 need = (glyphs_ + 1) * (locaFormat_ == 0 ? 2 : 4);
    if (loca_.span.size < need)
      return fail("the 'loca' table has " + std::to_string(loca_.span.size) + " bytes, " +
                  std::to_string(need) + " are needed for " + std::to_string(glyphs_) + " glyphs");
    // All places are checked before any outline is opened, because a composite may name a glyph
    // that comes later in the table.
    for (u64 g = 0; g < glyphs_; ++g) {
      const u64 at = loca_.span.at;
      const u64 a = locaFormat_ == 0 ? 2 * u64(u16(at + 2 * g)) : u32(at + 4 * g);
      const u64 b = locaFormat_ == 0 ? 2 * u64(u16(at + 2 * g + 2)) : u32(at + 4 * g + 4);
      if (a > b || b > glyf_.span.size)
        return fail("glyph " + std::to_string(g) + " lies outside the 'glyf' table");
    }
    points_.assign(glyphs_, 0);
    state_.assign(glyphs_, 0);
    for (u64 g = 0; g < glyphs_; ++g)
      if (!glyph(g, 0)) return false;
    return true;
  }

  /// Checks one outline (and the outlines it is made of), noting how many points it expands to.
  bool glyph(u64 g, int depth) {
    // Results are remembered, so a part shared by many composites is walked once.
    if (state_[g] == 2) return true;
    const std::string name = "glyph " + std::to_string(g);
    if (state_[g] == 1) return fail(name + " is made of itself");
    if (depth > kMaxCompositeDepth) return fail(name + " is nested too deep in other glyphs");
    const Span s = glyphData(g);
    // Marked before the parts are visited: meeting this mark again further down means the glyph
    // contains itself, which would recurse without end.
    state_[g] = 1;
    u64 points = 0;
    // No data is legal and common, as for a space: the glyph then counts zero points.
    if (s.size != 0) {
      if (s.size < 10) return fail(name + " is too short");
      // The sign selects the layout: positive is a simple outline with that many contours,
      // negative a composite, and zero has nothing further to check.
      const int contours = s16(s.at);
      if (contours > 0) {
        if (!simpleGlyph(s, static_cast<u64>(contours), points)) return fail(name + ": " + problem_detail_);
      } else if (contours < 0) {
        u64 at = s.at + 10;
        for (bool more = true; more;) {
          if (!s.holds(at, 4)) return fail(name + ": its parts run past its data");
          const unsigned flags = u16(at), part = u16(at + 2);
          if (!(flags & 2)) return fail(name + ": a part placed by matching points is not supported");
          // Flag 1 makes the two placement values 16-bit instead of 8-bit. Then comes one scale,
          // two, or a 2x2 matrix, at 2 bytes per number. Flags 1 + 2 + 8 give a record of 4 + 4 +
          // 2 = 10 bytes.
          at += 4 + ((flags & 1) ? 4 : 2);
          at += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
          // `at` is already past the record, so its last byte is the one to test; `at` itself may
          // equal the end of the glyph.
          if (!s.holds(at - 1, 1)) return fail(name + ": its parts run past its data");
          if (part >= glyphs_)
            return fail(name + ": a part names glyph " + std::to_string(part) + " of " +
                        std::to_string(glyphs_));
          if (!glyph(part, depth + 1)) return false;
          points += points_[part];
          // Tested after each part, so the sum stays small. Simple glyphs need no such test: 65536
          // points and 32767 contours make 131070 at most, under the limit of 262144.
          if (points > kMaxGlyphPoints) return fail(name + " has too many points");
          more = flags & 32;
        }
      }
    }
    points_[g] = points;
    state_[g] = 2;
    return true;
  }

  bool simpleGlyph(const Span& s, u64 contours, u64& points) {
    const u64 ends = s.at + 10;
    // The extra 2 bytes are the instruction length, read further down.
    if (!s.holds(ends, 2 * contours + 2)) return detail("its contours run past its data");
    u64 count = 0;
    for (u64 i = 0; i < contours; ++i) {
      // The file gives the index of each contour's last point, so adding one turns it into a
      // running count: ends 3 and 7 mean 4, then 8 points. Widening first lets 65535 become 65536
      // instead of 0.
      const u64 end = u16(ends + 2 * i) + u64(1);
      if (end <= count) return detail("its contour ends do not increase");
      count = end;
    }
    u64 at = ends + 2 * contours;
    // The jump may land outside the glyph. That is caught by the first test in the flag loop,
    // which runs at least once because there is at least one point.
    at += 2 + u16(at);  // instructions
    // Flags, then one or two bytes (or none) per x and per y.
    std::vector<std::uint8_t> flags;
    flags.reserve(count);
    while (flags.size() < count) {
      if (!s.holds(at, 1)) return detail("its point flags run past its data");
      const std::uint8_t f = u8(at++);
      // Flag 8 says the next byte counts further copies: a 3 there makes four points in all.
      // Copies beyond the point count are dropped.
      u64 repeat = 1;
      if (f & 8) {
        if (!s.holds(at, 1)) return detail("its point flags run past its data");
        repeat += u8(at++);
      }
      for (u64 r = 0; r < repeat && flags.size() < count; ++r) flags.push_back(f);
    }
    u64 bytes = 0;
    for (std::uint8_t f : flags) {
      // For x, flag 2 means one byte; without it, flag 16 means unchanged and no bytes, and
      // otherwise two bytes follow. The next line does the same for y with flags 4 and 32. A flag
      // of 2 alone costs 1 + 2 = 3 bytes.
      bytes += (f & 2) ? 1 : (f & 16) ? 0 : 2;
      bytes += (f & 4) ? 1 : (f & 32) ? 0 : 2;
    }
    if (!s.holds(at, bytes)) return detail("its point coordinates run past its data");
    // A contour of one point that starts off the curve makes the reader look one point further.
    u64 first = 0;
    for (u64 i = 0; i < contours; ++i) {
      const u64 end = u16(ends + 2 * i) + u64(1);
      if (end - first == 1 && !(flags[first] & 1)) return detail("a contour is a single off-curve point");
      first = end;
    }
    // An allowance rather than an exact count, with two extra per contour: 8 points in 2 contours
    // count as 12.
    points = count + 2 * contours;
    return true;
  }
  // Keeps the reason without the glyph's number, which glyph() puts in front before it calls
  // fail().
  bool detail(std::string why) {
    problem_detail_ = std::move(why);
    return false;
  }

  /// OpenType fonts with compact (CFF) outlines.
  struct Index;
  bool compactOutlines();
  bool index(u64 at, Index& out, const std::string& what);
  u64 offsetIn(const Index& x, u64 i) const;
  Span object(const Index& x, u64 i) const;
  bool dict(const Span& d, const std::string& what, int key, int n, std::uint32_t* out);
  bool privateSubroutines(const Span& fontDict, const std::string& what);

  bool kerning() {
    if (!kern_.found) return true;
    const Span k = kern_.span;
    if (!k.holds(k.at, 4)) return fail("the 'kern' table is too short");
    // A table with no subtables, or one whose first subtable has other coverage flags than 1, is
    // accepted without a look at its pairs.
    if (u16(k.at + 2) == 0) return true;
    if (!k.holds(k.at, 12)) return fail("the 'kern' table is too short");
    if (u16(k.at + 8) != 1) return true;
    // Pairs start at 18, after the search header, and take 6 bytes: left glyph, right glyph,
    // value.
    if (!k.holds(k.at + 18, 6 * u64(u16(k.at + 10))))
      return fail("the 'kern' table's pairs run past its end");
    return true;
  }

  // Reports in `maxIndex` the highest coverage index a glyph can get, which tells the caller how
  // far its own arrays may be read. `any` stays false for an empty table or an unknown format, and
  // `maxIndex` means nothing then.
  bool coverage(const Span& t, u64 at, u64& maxIndex, bool& any) {
    any = false;
    if (!t.holds(at, 4)) return fail("a kerning coverage table lies outside 'GPOS'");
    const unsigned format = u16(at);
    const u64 count = u16(at + 2);
    if (format == 1) {
      if (!t.holds(at + 4, 2 * count)) return fail("a kerning coverage table runs past 'GPOS'");
      any = count > 0;
      maxIndex = count ? count - 1 : 0;
    } else if (format == 2) {
      if (!t.holds(at + 4, 6 * count)) return fail("a kerning coverage table runs past 'GPOS'");
      maxIndex = 0;
      for (u64 i = 0; i < count; ++i) {
        const u64 r = at + 4 + 6 * i, first = u16(r), last = u16(r + 2);
        if (first > last) continue;
        any = true;
        // Indexes count up within a range from its start index: glyphs 10 to 14 starting at 20
        // reach 24.
        maxIndex = std::max(maxIndex, u16(r + 4) + (last - first));
      }
    }
    return true;
  }

  bool classes(const Span& t, u64 at) {
    if (!t.holds(at, 4)) return fail("a kerning class table lies outside 'GPOS'");
    const unsigned format = u16(at);
    // Format 1 is a run of 2-byte classes with its count at offset 4, format 2 a list of 6-byte
    // ranges. Other formats pass with nothing further read.
    if (format == 1 && (!t.holds(at, 6) || !t.holds(at + 6, 2 * u64(u16(at + 4)))))
      return fail("a kerning class table runs past 'GPOS'");
    if (format == 2 && !t.holds(at + 4, 6 * u64(u16(at + 2))))
      return fail("a kerning class table runs past 'GPOS'");
    return true;
  }

  /// The pair kerning the reader takes from 'GPOS' (lookup type 2, x advance only).
  bool positioning() {
    if (!gpos_.found) return true;
    const Span t = gpos_.span;
    if (!t.holds(t.at, 4)) return fail("the 'GPOS' table is too short");
    if (u16(t.at) != 1 || u16(t.at + 2) != 0) return true;
    if (!t.holds(t.at, 10)) return fail("the 'GPOS' table is too short");
    // Offsets nest: the list counts from the table, a lookup from the list, a subtable from its
    // lookup, and coverage, classes and pair sets from the subtable.
    const u64 list = t.at + u16(t.at + 8);
    if (!t.holds(list, 2) || !t.holds(list + 2, 2 * u64(u16(list))))
      return fail("the 'GPOS' lookups run past it");
    for (u64 i = 0, n = u16(list); i < n; ++i) {
      const u64 lookup = list + u16(list + 2 + 2 * i);
      if (!t.holds(lookup, 6)) return fail("a 'GPOS' lookup lies outside it");
      if (u16(lookup) != 2) continue;
      const u64 subtables = u16(lookup + 4);
      if (!t.holds(lookup + 6, 2 * subtables)) return fail("a 'GPOS' lookup runs past it");
      for (u64 k = 0; k < subtables; ++k) {
        const u64 sub = lookup + u16(lookup + 6 + 2 * k);
        if (!t.holds(sub, 8)) return fail("a kerning subtable lies outside 'GPOS'");
        u64 maxIndex = 0;
        bool any = false;
        if (!coverage(t, sub + u16(sub + 2), maxIndex, any)) return false;
        // Value formats 4 and 0 mean one 2-byte x advance for the first glyph and nothing for the
        // second. The record sizes used below hold for that combination alone, so others are
        // passed over.
        if (!any || u16(sub + 4) != 4 || u16(sub + 6) != 0) continue;
        if (u16(sub) == 1) {
          // The pair set offset is read for any covered glyph, before its count is checked.
          if (!t.holds(sub + 10, 2 * (maxIndex + 1))) return fail("a kerning subtable runs past 'GPOS'");
          // So is each set's count; its pairs only for sets within that count.
          for (u64 s = 0; s <= maxIndex; ++s) {
            const u64 set = sub + u16(sub + 10 + 2 * s);
            // A pair is 4 bytes, the second glyph and its advance, after the 2-byte count.
            if (!t.holds(set, 2) || (s < u16(sub + 8) && !t.holds(set + 2, 4 * u64(u16(set)))))
              return fail("a kerning pair set runs past 'GPOS'");
          }
        } else if (u16(sub) == 2) {
          if (!t.holds(sub, 16)) return fail("a kerning subtable runs past 'GPOS'");
          if (!classes(t, sub + u16(sub + 8)) || !classes(t, sub + u16(sub + 10))) return false;
          // One 2-byte advance per pair of classes: 10 by 12 classes need 240 bytes.
          if (!t.holds(sub + 16, 2 * u64(u16(sub + 12)) * u16(sub + 14)))
            return fail("a kerning class matrix runs past 'GPOS'");
        }
      }
    }
    return true;
  }

  // Borrowed: the caller's bytes must stay alive and unchanged while the check runs.
  std::span<const std::uint8_t> d_;
  Span file_;
  std::string problem_, problem_detail_;
  Table cmap_, head_, hhea_, hmtx_, maxp_, loca_, glyf_, kern_, gpos_, cff_;
  // Lets tables() fill the members by tag. The trailing space in "CFF " belongs to the tag, since
  // four bytes are compared.
  const std::array<std::pair<const char*, Table*>, 10> named_{{{"cmap", &cmap_},
                                                               {"head", &head_},
                                                               {"hhea", &hhea_},
                                                               {"hmtx", &hmtx_},
                                                               {"maxp", &maxp_},
                                                               {"loca", &loca_},
                                                               {"glyf", &glyf_},
                                                               {"kern", &kern_},
                                                               {"GPOS", &gpos_},
                                                               {"CFF ", &cff_}}};
  int locaFormat_ = 0;
  u64 glyphs_ = 0;
  // The entry for a glyph is meaningful only once its state is 2.
  std::vector<u64> points_;
  std::vector<std::uint8_t> state_;  // 0 not seen, 1 being checked, 2 good
};

// ---- Compact (CFF) outlines --------------------------------------------------------------------
// Offsets in the CFF data count from the start of its table. The reader takes the table to be
// 512 MB long, so every index, dictionary and subroutine list it reaches is checked here.

/// One CFF INDEX: a count, offsets, then the objects back to back.
struct Checker::Index {
  // `end` is the first byte after the index, where a following one can start. `data` lies one byte
  // before the first object, because offsets count from 1.
  u64 at = 0, end = 0, count = 0, offSize = 0, data = 0;
};

bool Checker::index(u64 at, Index& out, const std::string& what) {
  const Span t = cff_.span;
  const std::string where = "the CFF " + what + " index";
  if (!t.holds(at, 2)) return fail(where + " lies outside the 'CFF ' table");
  // An empty index is its 2-byte count and nothing else, so its end is already right here.
  out = {at, at + 2, u16(at), 0, 0};
  if (out.count == 0) return true;
  if (!t.holds(at, 3)) return fail(where + " is cut short");
  out.offSize = u8(at + 2);
  if (out.offSize < 1 || out.offSize > 4)
    return fail(where + " has offsets of " + std::to_string(out.offSize) + " bytes");
  // One offset more than there are objects, the last marking the end. With 3 objects and 2-byte
  // offsets they fill at + 3 to at + 10; `data` is at + 10, and offset 1 leads to at + 11, the
  // first object.
  if (!t.holds(at + 3, (out.count + 1) * out.offSize)) return fail(where + " runs past the 'CFF ' table");
  out.data = at + 2 + (out.count + 1) * out.offSize;  // object offsets count from 1
  u64 previous = 1;
  for (u64 i = 0; i <= out.count; ++i) {
    const u64 o = offsetIn(out, i);
    // Equal neighbours are allowed and mean an empty object. The rising order is what lets
    // object() subtract without wrapping.
    if (o < previous || (i == 0 && o != 1)) return fail(where + " has offsets out of order");
    previous = o;
  }
  out.end = out.data + previous;
  if (!t.holds(at, out.end - at)) return fail(where + " runs past the 'CFF ' table");
  return true;
}

Checker::u64 Checker::offsetIn(const Index& x, u64 i) const {
  u64 v = 0;
  // Big-endian with 1 to 4 bytes per offset: 01 2C gives 300.
  for (u64 k = 0; k < x.offSize; ++k) v = v << 8 | u8(x.at + 3 + i * x.offSize + k);
  return v;
}

// Needs an index that index() has accepted and an `i` below its count, as neither is tested here.
Span Checker::object(const Index& x, u64 i) const {
  const u64 a = offsetIn(x, i), b = offsetIn(x, i + 1);
  return {x.data + a, b - a};
}

/// Checks every operand of a DICT, and reads the first `n` operands of the first `key` entry as
/// integers (the reader's way: a 32-bit wrap of negative values); false when that cannot be done.
bool Checker::dict(const Span& d, const std::string& what, int key, int n, std::uint32_t* out) {
  const std::string where = "the CFF " + what;
  bool found = false;
  for (u64 at = d.at; at < d.end();) {
    std::vector<std::int64_t> ints;
    bool real = false;
    // Operands come before their operator. Bytes from 28 up begin a number, lower ones are
    // operators.
    while (at < d.end() && u8(at) >= 28) {
      const unsigned b0 = u8(at++);
      std::int64_t v = 0;
      u64 extra = 0;
      if (b0 == 28) {
        extra = 2;
        if (d.holds(at, 2)) v = u16(at);
      } else if (b0 == 29) {
        extra = 4;
        if (d.holds(at, 4)) v = u32(at);
      } else if (b0 == 30) {
        while (at < d.end() && (u8(at) & 0x0F) != 0x0F && (u8(at) >> 4) != 0x0F) ++at;
        // The loop stops on the byte holding the closing nibble F, and this steps over that byte.
        extra = 1;
        // A fraction matters only if it turns up before the wanted integers are complete, and only
        // if the operator proves to be `key`.
        real = real || ints.size() < static_cast<std::size_t>(n);
      } else if (b0 == 31 || b0 == 255) {
        return fail(where + " has a malformed number");
      } else if (b0 <= 246) {
        // Small numbers fit in one byte: 139 is 0 and 100 is -39. The two-byte forms continue from
        // there: 247 followed by 10 is 118, 251 followed by 10 is -118.
        v = static_cast<std::int64_t>(b0) - 139;
      } else if (b0 <= 250) {
        extra = 1;
        if (d.holds(at, 1)) v = (static_cast<std::int64_t>(b0) - 247) * 256 + u8(at) + 108;
      } else {
        extra = 1;
        if (d.holds(at, 1)) v = -(static_cast<std::int64_t>(b0) - 251) * 256 - u8(at) - 108;
      }
      // A number cut off by the end of the dictionary moves `at` to that end rather than past it,
      // so both loops finish.
      at = std::min(at + extra, d.end());
      if (b0 != 30) ints.push_back(v);
    }
    int op = at < d.end() ? u8(at++) : 0;
    // Byte 12 announces a two-byte operator, kept apart from the others by 0x100: 12 then 36
    // becomes 0x124.
    if (op == 12) op = 0x100 | (at < d.end() ? u8(at++) : 0);
    if (op == key && !found) {
      found = true;
      if (real) return fail(where + " gives a fractional offset or count");
      // Missing operands leave `out` as the caller set it, as does a missing key, so callers
      // preset their defaults.
      for (int i = 0; i < n && static_cast<std::size_t>(i) < ints.size(); ++i)
        out[i] = static_cast<std::uint32_t>(ints[static_cast<std::size_t>(i)]);
    }
  }
  return true;
}

/// The local subroutines a font DICT names through its Private DICT.
bool Checker::privateSubroutines(const Span& fontDict, const std::string& what) {
  std::uint32_t loc[2] = {0, 0};  // size, offset
  if (!dict(fontDict, what, 18, 2, loc)) return false;
  if (loc[0] == 0 || loc[1] == 0) return true;
  const Span t = cff_.span;
  // A negative offset arrives wrapped to a large unsigned value, such as 4294967295 for -1, and is
  // measured against the table like any other.
  if (!t.holds(t.at + loc[1], loc[0]))
    return fail("the CFF private data of the " + what + " lies outside the table");
  const Span priv{t.at + loc[1], loc[0]};
  std::uint32_t subrs = 0;
  if (!dict(priv, "private data of the " + what, 19, 1, &subrs)) return false;
  if (subrs == 0) return true;
  Index local;
  // This offset counts from the private data, not from the table. The cast makes the sum 64-bit,
  // so it cannot wrap back into the table.
  return index(t.at + static_cast<u64>(loc[1]) + subrs, local, "local subroutine");
}

bool Checker::compactOutlines() {
  const Span t = cff_.span;
  if (!t.holds(t.at, 4)) return fail("the 'CFF ' table is too short");
  Index names, tops, strings, globals, charstrings;
  // The header's third byte is its size. The four indexes follow back to back, so each can be
  // found only from the end of the one before.
  if (!index(t.at + u8(t.at + 2), names, "name") || !index(names.end, tops, "top dictionary") ||
      !index(tops.end, strings, "string") || !index(strings.end, globals, "global subroutine"))
    return false;
  if (tops.count == 0) return fail("the CFF data has no top dictionary");
  const Span top = object(tops, 0);
  // Type 2 is the default when the operator is absent; for the three positions, 0 stands for
  // absent.
  std::uint32_t charstringsAt = 0, type = 2, fdArrayAt = 0, fdSelectAt = 0;
  if (!dict(top, "top dictionary", 17, 1, &charstringsAt) || !dict(top, "top dictionary", 0x106, 1, &type) ||
      !dict(top, "top dictionary", 0x124, 1, &fdArrayAt) ||
      !dict(top, "top dictionary", 0x125, 1, &fdSelectAt) || !privateSubroutines(top, "top dictionary"))
    return false;
  if (type != 2) return fail("CFF charstring type " + std::to_string(type) + " is not supported");
  if (charstringsAt == 0) return fail("the CFF data has no glyph outlines");
  if (!index(t.at + charstringsAt, charstrings, "outline")) return false;
  // More outlines than 'maxp' counts are accepted, fewer are not, since glyph numbers run up to
  // that count.
  if (charstrings.count < glyphs_)
    return fail("the CFF data has " + std::to_string(charstrings.count) + " outlines for " +
                std::to_string(glyphs_) + " glyphs");
  if (fdArrayAt == 0) return true;
  // A CID-keyed font: each glyph picks a font DICT, and with it its local subroutines.
  Index fonts;
  if (fdSelectAt == 0) return fail("the CFF data has font dictionaries but no selection of them");
  if (!index(t.at + fdArrayAt, fonts, "font dictionary")) return false;
  for (u64 i = 0; i < fonts.count; ++i)
    if (!privateSubroutines(object(fonts, i), "font dictionary " + std::to_string(i))) return false;
  const u64 at = t.at + fdSelectAt;
  if (!t.holds(at, 1)) return fail("the CFF font selection lies outside the table");
  const unsigned format = u8(at);
  if (format == 0) {
    if (!t.holds(at + 1, glyphs_)) return fail("the CFF font selection runs past the table");
    for (u64 g = 0; g < glyphs_; ++g)
      if (u8(at + 1 + g) >= fonts.count)
        return fail("the CFF font selection names a missing font dictionary");
    return true;
  }
  if (format != 3) return fail("CFF font selection format " + std::to_string(format) + " is not supported");
  if (!t.holds(at + 1, 4)) return fail("the CFF font selection runs past the table");
  const u64 ranges = u16(at + 1);
  if (!t.holds(at + 5, 3 * ranges + 2)) return fail("the CFF font selection runs past the table");
  u64 start = u16(at + 3);
  if (start != 0) return fail("the CFF font selection does not start at glyph 0");
  for (u64 i = 0; i < ranges; ++i) {
    // `r` is at the range's dictionary byte, and the two bytes after it are the first glyph of the
    // next range or the closing end mark. Starts 0 and 40 with end mark 100 cover glyphs 0 to 39
    // and 40 to 99.
    const u64 r = at + 5 + 3 * i, end = u16(r + 1);
    if (end <= start || u8(r) >= fonts.count) return fail("the CFF font selection is malformed");
    start = end;
  }
  // With the start at 0 and rising ends, reaching the glyph count proves there is no gap. It also
  // refuses a selection with no ranges.
  if (start < glyphs_) return fail("the CFF font selection leaves glyphs without a font dictionary");
  return true;
}

}  // namespace

// A new Checker for each call, so nothing carries over from one font to the next.
Result check(std::span<const std::uint8_t> data) { return Checker(data).run(); }

}  // namespace engine::fontcheck

}  // namespace pelmora
