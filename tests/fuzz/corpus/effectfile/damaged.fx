vertex VS
#include "shared.fxh"
void main() {}
endvertex
fragment FS
#include "..\common\light.fxh"
endfragment
technique T
  pass P
    VertexShader = VS
    FragmentShader = FS
    Sampler9.AddressU = Clamp
    ZFunc = 0xFFFFFFFFF
  endpass
