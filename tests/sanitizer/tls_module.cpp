// Thread-local data in a module the canary opens at run time: the loader gives each thread its block
// on the first touch, from malloc, as it does for the GL driver's and LLVM's thread-local data.
extern "C" {
thread_local char tlsData[32];

char* TouchTls() {
  tlsData[0] = 1;
  return tlsData;
}
}
