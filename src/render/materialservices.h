#pragma once
// The rendering layer's MaterialServices (core/objectmaterial.h): what an
// object's surface material needs of the renderer.
//
// Textures come from the render services' texture cache by name, their
// detail and bump companions from the same services, the stock bump
// picture is the neutral bump map and a texture's real-world size is the
// one its picture load read from the resource information. The program
// options "BumpMapping" and "AdvancedLighting" are read from the current
// device's settings record (both off without a device), the specular
// strength of a lighting level from SpecularForQuality.
//
// Binding fills a draw's ShaderState from the material over the mesh's own
// RenderMaterial; mapping sets a mesh's texture and lighting level and
// moves its texture coordinates through the material's texture matrix.
//
// The application installs the services once at start-up, before any
// design is read or any object made (objects made earlier hold only their
// texture names), and takes them back at shut-down once the scene is gone,
// before the texture cache goes.

// Registers the rendering layer's material services. A second call
// changes nothing.
void InstallMaterialServices();
// Takes the registration back while it is still ours.
void UninstallMaterialServices();
