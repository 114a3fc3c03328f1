/*
 * Turns the current scene into a FrameView, the lists of draws for one frame. Collect gathers the
 * renderers once in world space, offering opaque meshes to the batcher where there is one. It then
 * culls that shared list and the batcher's chunks against each camera, sorts the draws and lets
 * Instance fold equal ones together. Shadow casters come last, because their box is placed from
 * one of the finished camera views. Draws hold plain pointers to meshes, materials and sprites, so
 * a frame must be used while their owners still keep them.
 */
#include "platform/render/render_list.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/mesh.hpp"
#include "platform/engine/time.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_builder.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/static_batcher.hpp"

namespace lockhaul {
namespace {

// A mesh drawn on its own this frame, with its bounding sphere in world space, so that the camera
// loop and the shadow pass can cull it without measuring it again.
struct MeshItem {
    MeshRenderer* renderer;
    const Mesh* mesh;
    Mat4 model;
    Vec3 center;
    float radius;
};

struct SpriteItem {
    SpriteRenderer* renderer;
    Vec3 position;
    Quat rotation;
    Vec2 size;
    float radius;
};

// Compared with an object's bounding radius, not with its distance from the eye.
constexpr float kBackdropMetres = 500;
constexpr float kMinPixelRadius = 1;
constexpr int kBridgedTriangles = 128;

// An opaque material still counts as transparent once the tint fades it; 0.999 leaves room for
// rounding. The answer keeps an item out of the batcher and the shadow casters, and picks the list
// it is sorted in.
bool Transparent(const MeshItem& item) {
    return item.renderer->ResolveMaterial().transparent() || item.renderer->color.a < 0.999f;
}

MeshDraw MakeDraw(const MeshItem& item, const Vec3& eye) {
    MeshDraw draw;
    draw.mesh = item.mesh;
    draw.material = &item.renderer->ResolveMaterial();
    draw.tint = item.renderer->color;
    draw.model = item.model;
    // Something as big as the ground sorts behind everything: drawn last among the opaque,
    // only the pixels nothing else covered are shaded.
    draw.distance = item.radius > kBackdropMetres ? std::numeric_limits<float>::max()
                                                  : glm::distance(eye, item.center);
    draw.castShadows = item.renderer->castShadows;
    return draw;
}

// Whether a sphere would cover at least a pixel's width on screen: smaller pieces (a crate or a
// wheel on the small map, a bolt far away) cost a draw call and show nothing.
bool CoversAPixel(const Mat4& projection, const Mat4& viewProjection, int rectHeight,
                  const Vec3& center, float radius) {
    // An orthographic matrix has 1 in this corner, a perspective one 0. In perspective, clip w is
    // the depth along the view; in a plan, size does not shrink with distance, so 1 stands in for
    // it.
    const bool orthographic = projection[3][3] == 1;
    const float w = orthographic ? 1 : (viewProjection * Vec4(center, 1)).w;
    if (!orthographic && w <= radius) {
        return true;  // around or behind the eye: the view test decides
    }
    // The sphere's radius in pixels. With projection[1][1] at 1, a height of 720 and a depth of
    // 360, a radius of 1 m gives 1 / 360 * 0.5 * 720 = 1 and is just kept.
    const float pixels = radius * std::abs(projection[1][1]) / w * 0.5f * rectHeight;
    return pixels >= kMinPixelRadius;
}

// The pixels a metre covers at the nearest depth of a sphere seen through a perspective view; 0
// when the sphere reaches the eye, and in a plan (the map), whose markings all matter.
float PixelsPerMetre(const Mat4& projection, const Mat4& viewProjection, int rectHeight,
                     const Vec3& center, float radius) {
    if (projection[3][3] == 1) {
        return 0;
    }
    // Taken at the near side of the sphere, so the closest part decides for the whole chunk. With
    // a scale of 360, a centre 50 m deep and a radius of 10 m, the result is 360 / 40 = 9.
    const float depth = (viewProjection * Vec4(center, 1)).w - radius;
    const float scale = std::abs(projection[1][1]) * 0.5f * static_cast<float>(rectHeight);
    return depth > 0 && scale > 0 ? scale / depth : 0;
}

// A draw of a chunk (which of its indices, the caller says).
MeshDraw ChunkDraw(const StaticBatcher::Chunk& chunk, const Vec3& eye) {
    MeshDraw draw;
    draw.mesh = chunk.mesh.get();
    draw.material = chunk.material.get();
    draw.model = chunk.model;
    // From the nearest point of its bounds: a big chunk around the eye sorts first.
    draw.distance = std::max(0.0f, glm::distance(eye, chunk.center) - chunk.radius);
    draw.castShadows = chunk.castShadows;
    draw.textureLayers = chunk.textureLayers;
    // Marks the draw as empty until the caller picks a range; PushNearRuns relies on this to know
    // that no stretch is open yet. A count that is not negative also keeps chunk draws out of
    // Instance.
    draw.indexCount = 0;
    return draw;
}

// The draws of a chunk's near run: the casters (and unless `castersOnly` the other members) of
// its sub-cells inside `viewProjection`, stretches next to one another joined into one draw, and
// so are stretches with a gap of fewer than kBridgedTriangles between them: drawing those costs
// the software rasteriser less than another draw call.
void PushNearRuns(const StaticBatcher::Chunk& chunk, const MeshDraw& base,
                  const Mat4& viewProjection, bool castersOnly, std::vector<MeshDraw>& out) {
    // Tested once up front, because the caster loop and the loop over the other members both need
    // the answers.
    std::array<bool, StaticBatcher::kSubCells * StaticBatcher::kSubCells> seen{};
    for (int i = 0; i < chunk.subCellCount; ++i) {
        const StaticBatcher::Chunk::SubCell& cell = chunk.subCells[static_cast<size_t>(i)];
        seen[static_cast<size_t>(i)] =
            RenderList::SphereInView(viewProjection, cell.center, cell.radius);
    }
    MeshDraw draw = base;
    // Extends the open stretch in `draw` or, when the gap is too wide, pushes it and opens a new
    // one. Stretches must come in ascending index order, since a negative gap would pass the test
    // and spoil the count.
    const auto add = [&](int first, int count) {
        if (count <= 0) {
            return;
        }
        // Counted in indices, three to a triangle, so up to 384 are bridged. With 0..300 open, a
        // stretch of 90 starting at 600 has a gap of 300, and the draw grows to 300 + 300 + 90 =
        // 690 indices.
        const int gap = first - (draw.firstIndex + draw.indexCount);
        if (draw.indexCount > 0 && gap <= 3 * kBridgedTriangles) {
            draw.indexCount += gap + count;
            return;
        }
        if (draw.indexCount > 0) {
            out.push_back(draw);
        }
        draw.firstIndex = first;
        draw.indexCount = count;
    };
    for (int i = 0; i < chunk.subCellCount; ++i) {
        if (seen[static_cast<size_t>(i)]) {
            add(chunk.subCells[static_cast<size_t>(i)].casterFirst,
                chunk.subCells[static_cast<size_t>(i)].casterCount);
        }
    }
    // The stretch left open by the casters carries on here, so the last casters and the first
    // other members can share a draw.
    for (int i = 0; i < chunk.subCellCount && !castersOnly; ++i) {
        if (seen[static_cast<size_t>(i)]) {
            add(chunk.subCells[static_cast<size_t>(i)].otherFirst,
                chunk.subCells[static_cast<size_t>(i)].otherCount);
        }
    }
    // `add` pushes a stretch only when the next one starts, so the last one is still open here.
    if (draw.indexCount > 0) {
        out.push_back(draw);
    }
}

// A soft dark oval: where there is no shadow map, it sits under whatever drives about.
struct BlobLook {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
};

// Built on the first call and kept for the rest of the run, so the plain pointers that draws take
// from it stay valid.
const BlobLook& Blob() {
    static const BlobLook look = [] {
        constexpr int kSize = 64;
        std::vector<unsigned char> rgba(kSize * kSize * 4, 0);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Pixel centres mapped to -1..1 across the image, so r is 0 in the middle and 1
                // where the circle touches the edges.
                const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
                const float r = std::sqrt(dx * dx + dy * dy);
                const float alpha = std::clamp(1.0f - r, 0.0f, 1.0f);
                // Only alpha is written; the colour bytes stay 0. The smoothstep curve flattens at
                // the centre and at the rim, so no hard edge shows: halfway out, alpha 0.5 gives
                // 0.25 * 2 * 255 = 127.5, stored as 128.
                rgba[static_cast<size_t>((y * kSize + x) * 4 + 3)] =
                    static_cast<unsigned char>(std::lround(255 * alpha * alpha * (3 - 2 * alpha)));
            }
        }
        std::string error;
        BlobLook blob;
        // One metre each way, so the scale Collect applies is the blob's size in metres.
        blob.mesh = MeshBuilder::Plane({1, 1});
        blob.material = Material::Solid({0, 0, 0, 0.75f}, false);
        blob.material->texture = Texture::FromPixels(kSize, kSize, std::move(rgba), error);
        blob.material->texture->repeat = false;
        return blob;
    }();
    return look;
}

}  // namespace

// Adding a row of the matrix to its last row, or subtracting it, gives one of the six planes of
// the view volume, for perspective and orthographic matrices alike. The test errs towards keeping:
// a sphere just outside a corner may pass, but one that reaches into the volume is not dropped.
bool RenderList::SphereInView(const Mat4& m, const Vec3& center, float radius) {
    const Vec4 rows[4] = {glm::row(m, 0), glm::row(m, 1), glm::row(m, 2), glm::row(m, 3)};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const Vec4 plane = rows[3] + sign * rows[axis];
            const float length = glm::length(Vec3(plane));
            // A plane without a normal, such as the far plane of an infinite projection, bounds
            // nothing, and dividing by its length would spoil the test.
            if (length <= 0) {
                continue;
            }
            // Dividing by the length gives the signed distance in metres, positive inside. A
            // centre 3 m outside with a radius of 5 m stays, as -3 is not below -5.
            if ((glm::dot(Vec3(plane), center) + plane.w) / length < -radius) {
                return false;
            }
        }
    }
    return true;
}

void RenderList::WorldSphere(const Mesh& mesh, const Mat4& model, Vec3& center, float& radius) {
    const Vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
    center = Vec3(model * Vec4((lo + hi) * 0.5f, 1));
    const Vec3 half = (hi - lo) * 0.5f;
    // The longest of the three scaled half-axes bounds the rotated box.
    const float sx = glm::length(Vec3(model[0])), sy = glm::length(Vec3(model[1]));
    const float sz = glm::length(Vec3(model[2]));
    // The scaled half-axes combine into half the box's diagonal: 1, 2 and 2 m give a radius of 3
    // m.
    radius = glm::length(Vec3(half.x * sx, half.y * sy, half.z * sz));
}

Mat4 RenderList::ShadowMatrix(const Vec3& eye, const Vec3& forward, const Vec3& lightDirection,
                              float distance, int mapSize) {
    // A direction too short to normalise falls back to light from straight above.
    const Vec3 dir =
        glm::length(lightDirection) > 1e-6f ? glm::normalize(lightDirection) : Vec3(0, -1, 0);
    // lookAtLH needs an up vector that is not parallel to the direction, so a nearly vertical
    // light uses Z instead of Y.
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const float radius = std::max(distance, 1.0f) * 0.6f;
    // The box sits ahead of the eye, where shadows are seen, with a little left behind it. For a
    // distance of 100 m the centre is 45 m ahead and the half-width 60 m, so seen from straight
    // above a level view it spans 15 m behind to 105 m ahead.
    const Vec3 center = eye + forward * (std::max(distance, 1.0f) * 0.45f);
    // Rotation only, taken from the origin: the light's axes do not shift with the eye, which the
    // snapping below depends on.
    const Mat4 lightRotation = glm::lookAtLH(Vec3(0), dir, up);
    Vec3 c = Vec3(lightRotation * Vec4(center, 1));
    // Metres per shadow map texel. Moving the box in whole texels keeps shadow edges from
    // shimmering as the eye moves; a half-width of 60 m on a 2000 texel map gives steps of 0.06 m.
    // Depth needs no snapping, as it has no texel grid.
    const float texel = 2 * radius / static_cast<float>(std::max(mapSize, 1));
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // Reaches three half-widths either way in depth, so that tall or distant casters between the
    // light and the visible ground still fall inside.
    const Mat4 box = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                     c.z - radius * 3, c.z + radius * 3);
    return box * lightRotation;
}

// Folds draws of the same mesh and a like material into the first of them, in place. For A, B, A
// the list becomes A with two instances, then B, so a group keeps the position of its earliest
// member.
void RenderList::Instance(std::vector<MeshDraw>& draws, std::vector<MeshInstance>& instances) {
    const auto instanceable = [](const MeshDraw& d) {
        return d.instanceCount == 1 && d.indexCount < 0 && !d.textureLayers;
    };
    // Materials that differ only in colour draw alike: the colour rides on the instance's tint.
    const auto alike = [](const Material& a, const Material& b) {
        return &a == &b || (a.texture == b.texture && a.textureScale == b.textureScale &&
                            a.lit == b.lit && !a.transparent() && !b.transparent());
    };
    size_t kept = 0;
    for (size_t i = 0; i < draws.size(); ++i) {
        // A copy, because the inner loop starts at this very draw and sets its instanceCount to 0
        // in the list.
        MeshDraw draw = draws[i];
        if (draw.instanceCount == 0) {
            continue;  // folded into an earlier one
        }
        if (instanceable(draw)) {
            const size_t first = instances.size();
            for (size_t j = i; j < draws.size(); ++j) {
                MeshDraw& other = draws[j];
                if (instanceable(other) && other.mesh == draw.mesh &&
                    alike(*other.material, *draw.material)) {
                    const Color& c = other.material->color;
                    const Color& t = other.tint;
                    // The material's colour is already multiplied into the tint here, since the
                    // group keeps only the first draw's material.
                    instances.push_back(
                        {other.model, {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a}});
                    other.instanceCount = 0;
                }
            }
            const int count = static_cast<int>(instances.size() - first);
            if (count > 1) {
                draw.firstInstance = static_cast<int>(first);
                draw.instanceCount = count;
            } else {
                // A draw without a partner stays an ordinary one and gives its entry back.
                instances.resize(first);
            }
        }
        // `kept` never runs ahead of `i`, so this overwrites no draw that is still to be read.
        draws[kept++] = draw;
    }
    draws.resize(kept);
}

FrameView RenderList::Collect(Engine& engine, const RenderQuality& quality,
                              StaticBatcher* batcher) {
    FrameView frame;
    frame.quality = quality;
    // Wrapped while still in double, because a float loses fine steps as it grows: just below
    // 100000 s they are about 0.008 s.
    frame.skyTime = static_cast<float>(std::fmod(Time::time(), 100000.0));
    frame.settings = RenderSettings::Current(quality.drawDistance);
    Light* light = Light::Active();
    if (light) {
        frame.hasLight = true;
        frame.lightDirection = light->direction();
        frame.lightColor = light->color;
        // A negative intensity counts as no light, and one that is not finite as 1.
        frame.lightIntensity =
            std::isfinite(light->intensity) ? std::max(light->intensity, 0.0f) : 1;
        frame.shadowStrength = std::clamp(light->shadowStrength, 0.0f, 1.0f);
    }

    std::vector<Camera*> cameras;
    for (Camera* camera : engine.FindObjectsOfType<Camera>()) {
        if (camera->isActiveAndEnabled()) {
            cameras.push_back(camera);
        }
    }
    // Stable, so cameras of equal depth keep the order they were found in.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // Leaves before BeginFrame, so a frame without cameras does not touch the batcher.
    if (cameras.empty()) {
        return frame;
    }

    if (batcher) {
        batcher->BeginFrame();
    }
    std::vector<MeshItem> meshes;
    for (MeshRenderer* renderer : engine.FindObjectsOfType<MeshRenderer>()) {
        if (!renderer->isActiveAndEnabled()) {
            continue;
        }
        const Mesh* mesh = renderer->ResolveMesh();
        if (!mesh || mesh->indices.empty()) {
            continue;
        }
        MeshItem item{renderer, mesh, renderer->transform().localToWorldMatrix(), {}, 0};
        // Transparent items are never offered, as they must be sorted one by one. What the batcher
        // accepts is drawn through its chunks and must not enter `meshes` too, or it would be
        // drawn twice. Chunks and riders are read only after EndFrame.
        if (batcher && !Transparent(item) && batcher->Offer(*renderer, *mesh, item.model)) {
            continue;
        }
        WorldSphere(*mesh, item.model, item.center, item.radius);
        meshes.push_back(item);
    }
    if (batcher) {
        batcher->EndFrame();
    }
    std::vector<SpriteItem> sprites;
    for (SpriteRenderer* renderer : engine.FindObjectsOfType<SpriteRenderer>()) {
        if (!renderer->isActiveAndEnabled()) {
            continue;
        }
        const Vec3 scale = renderer->transform().lossyScale();
        // The sprite's height follows the Z scale because an unturned sprite lies flat in its
        // object's XZ plane.
        const Vec2 size(std::abs(renderer->size.x * scale.x), std::abs(renderer->size.y * scale.z));
        sprites.push_back({renderer, renderer->transform().position(),
                           renderer->transform().rotation(), size, glm::length(size) * 0.5f});
    }

    Camera* mainCamera = Camera::main();
    // Set only after the camera loop: it points into frame.cameras, and a push_back there may move
    // the views.
    const CameraView* shadowCamera = nullptr;
    for (Camera* camera : cameras) {
        CameraView view;
        view.camera = camera;
        view.rect = camera->PixelRectIn(quality.targetWidth, quality.targetHeight);
        // Skipping an empty rectangle also keeps the aspect below from dividing by zero.
        if (view.rect.width <= 0 || view.rect.height <= 0) {
            continue;
        }
        const float aspect = static_cast<float>(view.rect.width) / view.rect.height;
        // The projection and farPlane are both derived from this one value, so they agree.
        const float drawDistance = camera->orthographic ? 0 : quality.drawDistance;
        view.view = camera->ViewMatrix();
        view.projection = camera->ProjectionMatrix(aspect, drawDistance);
        view.position = camera->transform().position();
        view.farPlane = camera->EffectiveFar(drawDistance);
        view.clearFlags = camera->clearFlags;
        view.clearColor = camera->clearColor;
        const Mat4 viewProjection = view.projection * view.view;
        for (const MeshItem& item : meshes) {
            if (!camera->SeesLayer(item.renderer->layer) ||
                !SphereInView(viewProjection, item.center, item.radius) ||
                !CoversAPixel(view.projection, viewProjection, view.rect.height, item.center,
                              item.radius)) {
                continue;
            }
            (Transparent(item) ? view.transparent : view.opaque)
                .push_back(MakeDraw(item, view.position));
        }
        if (batcher) {
            for (const StaticBatcher::Chunk* chunk : batcher->chunks()) {
                if (camera->SeesLayer(chunk->layer) &&
                    SphereInView(viewProjection, chunk->center, chunk->radius) &&
                    CoversAPixel(view.projection, viewProjection, view.rect.height, chunk->center,
                                 chunk->radius)) {
                    const MeshDraw draw = ChunkDraw(*chunk, view.position);
                    const float pixelsPerMetre =
                        PixelsPerMetre(view.projection, viewProjection, view.rect.height,
                                       chunk->center, chunk->radius);
                    // Near, the visible sub-cells go out, perhaps as several draws. Otherwise one
                    // draw covers the far range without testing sub-cells, and an empty range adds
                    // nothing.
                    if (chunk->DrawsNear(pixelsPerMetre)) {
                        PushNearRuns(*chunk, draw, viewProjection, false, view.opaque);
                    } else if (const auto far = chunk->FarRange(pixelsPerMetre); far.count > 0) {
                        view.opaque.push_back(draw);
                        view.opaque.back().firstIndex = far.first;
                        view.opaque.back().indexCount = far.count;
                    }
                }
            }
        }
        const Quat cameraRotation = camera->transform().rotation();
        for (const SpriteItem& item : sprites) {
            if (!camera->SeesLayer(item.renderer->layer) ||
                !SphereInView(viewProjection, item.position, item.radius)) {
                continue;
            }
            SpriteDraw draw;
            draw.sprite = item.renderer->sprite.get();
            draw.color = item.renderer->color;
            draw.sortingOrder = item.renderer->sortingOrder;
            draw.distance = glm::distance(view.position, item.position);
            // A billboard takes the camera's rotation and so stays parallel to the screen. Others
            // are tipped 90 degrees about X, which turns the sprite's Y axis onto the object's Z.
            Mat4 turn = item.renderer->billboard
                            ? glm::mat4_cast(cameraRotation)
                            : glm::mat4_cast(item.rotation) *
                                  glm::rotate(Mat4(1), glm::radians(90.0f), Vec3(1, 0, 0));
            draw.model = glm::translate(Mat4(1), item.position) * turn *
                         glm::scale(Mat4(1), Vec3(item.size, 1));
            view.sprites.push_back(draw);
        }
        // Without shadow maps, a blob under each rider keeps it from floating over the road.
        if (batcher && !quality.shadows && !camera->orthographic) {
            const BlobLook& blob = Blob();
            for (const StaticBatcher::Rider& rider : batcher->riders()) {
                const Vec3 size = rider.boundsMax - rider.boundsMin;
                const Vec3 middle = (rider.boundsMax + rider.boundsMin) * 0.5f;
                MeshDraw draw;
                draw.mesh = blob.mesh.get();
                draw.material = blob.material.get();
                draw.castShadows = false;
                // Sized from the rider's own bounds with a margin: 2 m by 4 m gives a blob of 2.5
                // m by 4.6 m. Its height is measured from the rider's origin, not from the bottom
                // of its bounds.
                draw.model = rider.model *
                             glm::translate(Mat4(1), Vec3(middle.x, 0.06f, middle.z)) *
                             glm::scale(Mat4(1), Vec3(size.x * 1.25f, 1, size.z * 1.15f));
                const Vec3 at = Vec3(draw.model[3]);
                if (SphereInView(viewProjection, at, std::max(size.x, size.z))) {
                    draw.distance = glm::distance(view.position, at);
                    view.transparent.push_back(draw);
                }
            }
        }
        // Nearest first, so that the depth test can reject covered pixels before they are shaded.
        // Sorting has to come before Instance, which then leaves each group at the place of its
        // nearest member.
        std::sort(view.opaque.begin(), view.opaque.end(),
                  [](const MeshDraw& a, const MeshDraw& b) { return a.distance < b.distance; });
        Instance(view.opaque, view.instances);
        // Farthest first, as blending needs. These are not instanced, since folding would pull
        // distant draws out of that order.
        std::sort(view.transparent.begin(), view.transparent.end(),
                  [](const MeshDraw& a, const MeshDraw& b) { return a.distance > b.distance; });
        // The sorting order outranks distance, and full ties keep the order of gathering, so
        // overlapping sprites do not swap between frames.
        std::stable_sort(
            view.sprites.begin(), view.sprites.end(), [](const SpriteDraw& a, const SpriteDraw& b) {
                return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder
                                                        : a.distance > b.distance;
            });
        frame.cameras.push_back(std::move(view));
    }

    // Shadows follow the main view (or the first perspective view when there is no main one).
    for (const CameraView& view : frame.cameras) {
        if (view.camera == mainCamera && !view.camera->orthographic) {
            shadowCamera = &view;
        }
    }
    // Takes over when the main camera is missing, orthographic or without a view this frame; the
    // first match in depth order wins.
    for (const CameraView& view : frame.cameras) {
        if (!shadowCamera && !view.camera->orthographic) {
            shadowCamera = &view;
        }
    }
    if (quality.shadows && light && light->shadows && shadowCamera) {
        frame.shadow.enabled = true;
        frame.shadow.lightViewProjection =
            ShadowMatrix(shadowCamera->position, shadowCamera->camera->transform().forward(),
                         frame.lightDirection, quality.shadowDistance, quality.shadowMapSize);
        // Starts again from all gathered meshes rather than a camera's list, because an object
        // outside the view can still throw its shadow into it.
        for (const MeshItem& item : meshes) {
            if (item.renderer->castShadows && !Transparent(item) &&
                SphereInView(frame.shadow.lightViewProjection, item.center, item.radius)) {
                frame.shadow.casters.push_back(MakeDraw(item, shadowCamera->position));
            }
        }
        if (batcher) {
            // Only the casters of sub-cells that reach into the light's box.
            const Mat4& lightBox = frame.shadow.lightViewProjection;
            for (const StaticBatcher::Chunk* chunk : batcher->chunks()) {
                if (!chunk->castShadows || !SphereInView(lightBox, chunk->center, chunk->radius)) {
                    continue;
                }
                // Picks casters by sub-cell whatever their distance, without the far range that
                // the camera views use.
                PushNearRuns(*chunk, ChunkDraw(*chunk, shadowCamera->position), lightBox, true,
                             frame.shadow.casters);
            }
        }
        Instance(frame.shadow.casters, frame.shadow.instances);
    }
    return frame;
}

}  // namespace lockhaul
