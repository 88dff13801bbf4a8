// The window tests run the system's graphics and sound stack in-process (Mesa's software
// renderer and its LLVM JIT, X11, SDL's back ends), which keeps allocations until exit by
// design. Their leak reports are not ours; our own code's leaks are still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:libgallium\n"
         "leak:libLLVM\n"
         "leak:libGLX_mesa.so\n"
         "leak:libglapi.so\n"
         "leak:libX11.so\n"
         "leak:libxcb\n"
         "leak:libSDL2\n"
         "leak:libdbus\n";
}
