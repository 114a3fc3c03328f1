/*
 * Reads OBJ text into an indexed triangle mesh. LoadAsset finds and reads the file; ParseObj walks
 * it line by line, collecting positions, normals and uvs, and joins them into mesh vertices at the
 * face corners, so data must stand before the faces that use it. When no corner names a normal,
 * ComputeNormals derives them from the triangles. A copied or assigned mesh takes over the version
 * but draws a new serial.
 */
#include "platform/engine/mesh.hpp"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace lockhaul {
namespace {

// Objects in a scene file are small; a mesh with more than this many vertices is a mistake.
constexpr size_t kMaxObjVertices = 4'000'000;

// The whole word has to be used up, so "1.5x" is refused instead of being read as 1.5.
bool ParseFloat(std::string_view text, float& out) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Turns an OBJ index into a zero-based one, given how many entries have been read so far. Positive
// indices start at 1 and negative ones count back from the newest entry: with a count of 8, "1"
// gives 0, "-1" gives 7, and "0" and "9" are refused. Empty text succeeds with -1, meaning the
// corner leaves that part out.
bool ParseIndex(std::string_view text, size_t count, int& out) {
    if (text.empty()) {
        out = -1;
        return true;
    }
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value == 0) {
        return false;
    }
    out = value > 0 ? value - 1 : static_cast<int>(count) + value;
    return out >= 0 && static_cast<size_t>(out) < count;
}

}  // namespace

// The first serial is 1, so 0 never belongs to a mesh. The counter is a plain integer without a
// lock.
uint64_t Mesh::NextSerial() {
    static uint64_t next = 0;
    return ++next;
}

// serial_ is absent from the list, so its default initializer runs and draws a new number. A data
// member added to Mesh must be added here and in operator= too, or copies lose it.
Mesh::Mesh(const Mesh& other)
    : Asset(other),
      positions(other.positions),
      normals(other.normals),
      uvs(other.uvs),
      colors(other.colors),
      layers(other.layers),
      indices(other.indices),
      version(other.version) {}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this != &other) {
        Asset::operator=(other);
        positions = other.positions;
        normals = other.normals;
        uvs = other.uvs;
        colors = other.colors;
        layers = other.layers;
        indices = other.indices;
        version = other.version;
        // The copied version may equal the one this mesh had before, so the version alone would
        // not show that the contents were replaced; the new serial does.
        serial_ = NextSerial();
    }
    return *this;
}

std::shared_ptr<Mesh> Mesh::LoadAsset(std::string_view name, std::string& error) {
    const auto path = Assets::FindFile("meshes", name, {".obj"}, error);
    if (path.empty()) {
        return nullptr;
    }
    // A file that cannot be opened leaves the text empty, which ParseObj then reports as "no
    // faces".
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto mesh = ParseObj(text.str(), error);
    if (!mesh) {
        error = path.filename().string() + ": " + error;
    }
    return mesh;
}

std::shared_ptr<Mesh> Mesh::ParseObj(std::string_view text, std::string& error) {
    std::vector<Vec3> filePositions;
    std::vector<Vec3> fileNormals;
    std::vector<Vec2> fileUvs;
    auto mesh = std::make_shared<Mesh>();
    // Maps a (position, uv, normal) triple to its mesh vertex, so corners that agree in all three
    // share one. A cube with 8 positions and 6 face normals gives 24 vertices, as each position
    // meets three normals. Positions that no face uses never reach the mesh.
    std::map<std::tuple<int, int, int>, uint32_t> corners;
    bool anyNormals = false;
    bool anyUvs = false;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string line(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        // Extraction splits on whitespace, which includes a trailing '\r', so files with CRLF line
        // ends parse as well.
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') {
            continue;
        }
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return nullptr;
        };
        if (kind == "v" || kind == "vn" || kind == "vt") {
            // Words after the needed numbers are ignored, such as a third texture coordinate.
            const int count = kind == "vt" ? 2 : 3;
            float v[3] = {0, 0, 0};
            for (int i = 0; i < count; ++i) {
                std::string word;
                if (!(words >> word) || !ParseFloat(word, v[i])) {
                    return fail("expected " + std::to_string(count) + " numbers");
                }
            }
            if (kind == "v") {
                filePositions.emplace_back(v[0], v[1], v[2]);
            } else if (kind == "vn") {
                fileNormals.emplace_back(v[0], v[1], v[2]);
            } else {
                fileUvs.emplace_back(v[0], v[1]);
            }
            if (filePositions.size() > kMaxObjVertices) {
                return fail("too many vertices");
            }
        } else if (kind == "f") {
            std::vector<uint32_t> polygon;
            std::string corner;
            while (words >> corner) {
                std::string_view c(corner);
                const size_t s1 = c.find('/');
                const size_t s2 =
                    s1 == std::string_view::npos ? std::string_view::npos : c.find('/', s1 + 1);
                int p = -1, t = -1, n = -1;
                // The position is required, while uv and normal may be blank or missing: "3//2"
                // gives p = 2, t = -1, n = 1. The bounds are checked here, which is what lets the
                // lookups below index the arrays directly.
                if (!ParseIndex(c.substr(0, s1), filePositions.size(), p) || p < 0 ||
                    (s1 != std::string_view::npos &&
                     !ParseIndex(
                         c.substr(s1 + 1, s2 == std::string_view::npos ? std::string_view::npos
                                                                       : s2 - s1 - 1),
                         fileUvs.size(), t)) ||
                    (s2 != std::string_view::npos &&
                     !ParseIndex(c.substr(s2 + 1), fileNormals.size(), n))) {
                    return fail("bad face corner '" + corner + "'");
                }
                auto key = std::make_tuple(p, t, n);
                auto it = corners.find(key);
                if (it == corners.end()) {
                    const auto index = static_cast<uint32_t>(mesh->positions.size());
                    mesh->positions.push_back(filePositions[static_cast<size_t>(p)]);
                    mesh->normals.push_back(n >= 0 ? fileNormals[static_cast<size_t>(n)] : Vec3(0));
                    mesh->uvs.push_back(t >= 0 ? fileUvs[static_cast<size_t>(t)] : Vec2(0));
                    anyNormals |= n >= 0;
                    anyUvs |= t >= 0;
                    it = corners.emplace(key, index).first;
                }
                polygon.push_back(it->second);
            }
            if (polygon.size() < 3) {
                return fail("a face needs at least three corners");
            }
            // Splits the polygon into a fan around its first corner: a quad 0 1 2 3 becomes (0, 1,
            // 2) and (0, 2, 3). The winding order of the file is kept.
            for (size_t i = 1; i + 1 < polygon.size(); ++i) {
                mesh->indices.insert(mesh->indices.end(), {polygon[0], polygon[i], polygon[i + 1]});
            }
        }
    }
    if (mesh->indices.empty()) {
        error = "no faces";
        return nullptr;
    }
    if (!anyUvs) {
        mesh->uvs.clear();
    }
    if (!anyNormals) {
        // The zero placeholders have to go first, because ComputeNormals returns at once when
        // there is already one normal per position.
        mesh->normals.clear();
        mesh->ComputeNormals();
    }
    return mesh;
}

Vec3 Mesh::boundsMin() const {
    if (positions.empty()) {
        return Vec3(0);
    }
    // Starting from a real point matters: starting from zero would stretch the box to the origin
    // for a mesh that lies wholly on one side of it.
    Vec3 m = positions[0];
    for (const Vec3& p : positions) {
        m = glm::min(m, p);
    }
    return m;
}

Vec3 Mesh::boundsMax() const {
    if (positions.empty()) {
        return Vec3(0);
    }
    Vec3 m = positions[0];
    for (const Vec3& p : positions) {
        m = glm::max(m, p);
    }
    return m;
}

void Mesh::ComputeNormals() {
    if (normals.size() == positions.size()) {
        return;
    }
    normals.assign(positions.size(), Vec3(0));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3& a = positions[indices[i]];
        const Vec3& b = positions[indices[i + 1]];
        const Vec3& c = positions[indices[i + 2]];
        // The cross product is twice the triangle's area long, so leaving it unnormalized makes
        // large triangles weigh more in the sum at a shared vertex.
        const Vec3 n = glm::cross(b - a, c - a);
        for (size_t k = 0; k < 3; ++k) {
            normals[indices[i + k]] += n;
        }
    }
    for (Vec3& n : normals) {
        const float length = glm::length(n);
        // A vertex in no triangle, or only in triangles without area, has a sum near zero; it gets
        // straight up instead of a division by zero.
        n = length > 1e-12f ? n / length : Vec3(0, 1, 0);
    }
    ++version;
}

}  // namespace lockhaul
