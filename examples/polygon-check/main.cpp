// polygon-check: reads named polygons from a CSV table and prints every pair that overlaps.
//   polygon-check shapes.csv
// Each line is name, kind ("rect" or "poly"), values (";"-separated numbers) and, for a rect,
// a turn in degrees. A bad cell stops the tool with the file and cell at fault.
#include <pelmora/engine/base/Errors.h>
#include <pelmora/engine/math/Rect.h>
#include <pelmora/engine/math/Vector2.h>
#include <pelmora/geometry/Polygon.h>
#include <pelmora/tables/CSVLineData.h>
#include <pelmora/tables/CSVLineReader.h>
#include <pelmora/tables/CsvParser.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Shape {
  std::string name;
  pelmora::Ox::Polygon polygon;
};

Shape readShape(pelmora::CSVLineReader& reader) {
  std::string name = reader.ParseString().value_or("");
  std::string kind = reader.ParseString().value_or("");
  std::vector<float> values = reader.ParseFloatList(U';').value_or(std::vector<float>{});
  float turn = reader.ParseFloat(0.0f);
  if (kind == "rect") {
    if (values.size() != 4) throw pelmora::engine::FormatError("a rect needs x;y;width;height");
    pelmora::engine::Rect rect(values[0], values[1], values[2], values[3]);
    return {name, pelmora::Ox::Polygon(rect, turn)};
  }
  if (kind == "poly") {
    if (values.size() < 6 || values.size() % 2 != 0)
      throw pelmora::engine::FormatError("a poly needs three or more x;y pairs");
    std::vector<pelmora::engine::Vector2> points;
    for (std::size_t i = 0; i < values.size(); i += 2) points.push_back({values[i], values[i + 1]});
    return {name, pelmora::Ox::Polygon(points)};
  }
  throw pelmora::engine::FormatError("unknown kind '" + kind + "'");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: polygon-check FILE.csv\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "polygon-check: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Shape> shapes;
  try {
    pelmora::CsvParser parser(text);
    bool header = true;
    while (std::vector<std::string>* row = parser.ParseLine()) {
      if (header || row->empty() || row->front().starts_with("#")) {
        header = false;
        continue;
      }
      pelmora::CSVLineData line(*row, parser.recordLine());
      pelmora::CSVLineReader reader(line);
      try {
        shapes.push_back(readShape(reader));
      } catch (const std::exception& e) {
        // The reader names the cell it read last: "line,column" as a spreadsheet shows it.
        std::fprintf(stderr, "polygon-check: %s: cell %s: %s\n", argv[1], reader.ResrcPosition().c_str(),
                     e.what());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "polygon-check: %s: %s\n", argv[1], e.what());
    return 1;
  }
  int overlaps = 0;
  for (std::size_t i = 0; i < shapes.size(); ++i)
    for (std::size_t j = i + 1; j < shapes.size(); ++j)
      if (pelmora::Ox::Polygon::CollisionPolygon(shapes[i].polygon, shapes[j].polygon)) {
        std::printf("overlap: %s %s\n", shapes[i].name.c_str(), shapes[j].name.c_str());
        ++overlaps;
      }
  std::printf("%zu shapes, %d overlapping pair(s)\n", shapes.size(), overlaps);
  return overlaps == 0 ? 0 : 1;
}
