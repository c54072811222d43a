/*
 * Keeps the registered command surface in one pointer; setCurrent replaces it.
 */
#include "access/CommandSurface.h"

namespace {
CommandSurface* g_surface = nullptr;
}

CommandSurface* CommandSurface::current() { return g_surface; }
void CommandSurface::setCurrent(CommandSurface* surface) { g_surface = surface; }
