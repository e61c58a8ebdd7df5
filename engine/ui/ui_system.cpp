/*
 * Draws canvases into the frame and finds what lies under the pointer, both through the same tree
 * traversal, Walk. The constructor hooks Collect into the render system as an overlay, and Collect
 * feeds a UiMeshBuilder, one pass for each canvas that sorts itself. Raycast walks a single canvas
 * in the same order, so the last match is the topmost one.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/render/render_system.h"
#include "engine/render/window.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_mesh_builder.h"

namespace engine {

namespace {

constexpr int kMaxDepth = 64;

// Depth first over the canvas's own subtree, parents before children. `skip` decides which
// nested canvases belong to another pass; `visit` gets each active object with its alpha.
template <class Skip, class Visit>
void Walk(GameObject& object, float alpha, int depth, const Skip& skip, const Visit& visit) {
    // The root has depth 0, so objects at depth 64 are still visited and their children are not.
    if (depth > kMaxDepth)
        return;
    // Group alphas multiply down the tree: 0.5 inside 0.5 gives 0.25.
    if (auto* group = object.GetComponent<CanvasGroup>(); group && group->Enabled())
        alpha *= group->alpha;
    // A visitor that returns false prunes the whole subtree.
    if (!visit(object, alpha))
        return;
    // Only children are tested with skip. The root is itself a canvas and would otherwise skip its
    // own pass.
    for (Transform* child : object.GetTransform().Children()) {
        GameObject& c = child->GetGameObject();
        if (c.ActiveSelf() && !skip(c))
            Walk(c, alpha, depth + 1, skip, visit);
    }
}

// Starts at the parent because Walk applies the root's own group; starting at the root would count
// that alpha twice.
float AlphaAbove(const GameObject& object) {
    const Transform* parent = object.GetTransform().Parent();
    return parent ? CanvasGroup::AlphaAt(parent->GetGameObject()) : 1.0f;
}

bool HasOwnPass(const GameObject& o) {
    const Canvas* c = o.GetComponent<Canvas>();
    return c && c->Enabled() && c->SortsItself();
}

bool HasCanvas(const GameObject& o) {
    const Canvas* c = o.GetComponent<Canvas>();
    return c && c->Enabled();
}

}  // namespace

UiSystem::UiSystem(Application& app, Window& window, RenderSystem& render,
                   TextRasterizer* rasterizer)
    : app_(app), window_(window), render_(render) {
    // Set up before the overlay is added, so Texts() is settled by the time Collect can be called.
    if (rasterizer)
        texts_.emplace(*rasterizer);
    app_.services().Provide(this);
    overlay_ = render_.AddOverlay([this](RenderFrame& frame) { Collect(frame); });
}

UiSystem::~UiSystem() {
    render_.RemoveOverlay(overlay_);
    app_.services().Remove(this);
}

Vector2 UiSystem::ScreenSize() const {
    return window_.Size();
}

// The list does not own its canvases, so a canvas must be removed before it is destroyed.
void UiSystem::Add(Canvas& canvas) {
    canvases_.push_back(&canvas);
}

void UiSystem::Remove(Canvas& canvas) {
    std::erase(canvases_, &canvas);
}

PointerHandler* UiSystem::Raycast(Canvas& canvas, const Vector2& screenPosition) {
    GameObject* hit = nullptr;
    Walk(
        canvas.GetGameObject(), 1.0f, 0, [](const GameObject& o) { return HasCanvas(o); },
        [&](GameObject& o, float) {
            if (auto* group = o.GetComponent<CanvasGroup>();
                group && group->Enabled() && !group->blocksRaycasts) {
                // One group that lets rays through hides its whole subtree from the pointer.
                return false;
            }
            const auto* rt = o.GetComponent<RectTransform>();
            // Missing the parent's rectangle does not end the search, since a child may reach
            // beyond it.
            if (!rt || !rt->ScreenRect().Contains(screenPosition))
                return true;
            for (Graphic* g : o.GetComponents<Graphic>()) {
                if (g->Enabled() && g->raycastTarget)
                    hit = &o;  // later in the walk is drawn on top
            }
            return true;
        });
    if (!hit)
        return nullptr;
    // The handler may sit above the graphic (a button's label), but not above the canvas.
    for (GameObject* o = hit; o;) {
        for (const auto& c : o->Components()) {
            auto* handler = dynamic_cast<PointerHandler*>(c.get());
            if (handler && c->IsActiveAndEnabled())
                return handler;
        }
        // Checked after the components, so a handler on the canvas object itself still counts.
        if (o == &canvas.GetGameObject())
            break;
        Transform* parent = o->GetTransform().Parent();
        o = parent ? &parent->GetGameObject() : nullptr;
    }
    return &blocker_;
}

void UiSystem::Collect(RenderFrame& frame) {
    std::vector<Canvas*> passes;
    // Enabled canvases that do not sort themselves are drawn inside the walk of the canvas above
    // them.
    for (Canvas* c : canvases_) {
        if (c->SortsItself())
            passes.push_back(c);
    }
    // The stable sort keeps enrolment order between canvases with equal sortingOrder.
    std::stable_sort(passes.begin(), passes.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    UiMeshBuilder out(frame);
    for (Canvas* pass : passes) {
        GameObject& root = pass->GetGameObject();
        Walk(
            root, AlphaAbove(root), 0, [](const GameObject& o) { return HasOwnPass(o); },
            [&](GameObject& o, float alpha) {
                // A product that has reached zero stays zero, so the subtree can be left out.
                if (alpha <= 0.0f)
                    return false;
                const auto* rt = o.GetComponent<RectTransform>();
                if (!rt)
                    return true;
                const Rect rect = rt->ScreenRect();
                for (const auto& c : o.Components()) {
                    auto* g = dynamic_cast<Graphic*>(c.get());
                    if (g && g->Enabled())
                        g->Populate(out, rect, alpha);
                }
                Rect caret;
                // The caret follows the field's own graphics but precedes its children, which are
                // drawn over it.
                if (auto* field = o.GetComponent<InputField>(); field && field->CaretRect(caret)) {
                    const TextGraphic* text = field->textComponent.Get();
                    Color c = text ? text->color : Color{0.0f, 0.0f, 0.0f, 1.0f};
                    c.a *= alpha;
                    out.AddQuad(caret.min, caret.Max(), c);
                }
                return true;
            });
    }
}

}  // namespace engine
