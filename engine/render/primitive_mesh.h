#pragma once

namespace engine {

// Models are built from these; no external art.
enum class PrimitiveMesh { Cube, Sphere, Cylinder, Capsule, Plane, Quad, Cone };

}  // namespace engine
