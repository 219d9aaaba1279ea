# Sourced by the packaging tests.
# png_size FILE: prints "WIDTHxHEIGHT" of a PNG file, or fails if FILE does
# not start with the PNG signature and an IHDR chunk.
png_size() {
  local bytes
  bytes=($(od -An -v -tu1 -N24 -- "$1" 2>/dev/null)) || return 1
  (( ${#bytes[@]} == 24 )) || return 1
  [[ "${bytes[*]:0:8}" == "137 80 78 71 13 10 26 10" ]] || return 1
  [[ "${bytes[*]:12:4}" == "73 72 68 82" ]] || return 1   # "IHDR"
  local width=$(( bytes[16] << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19] ))
  local height=$(( bytes[20] << 24 | bytes[21] << 16 | bytes[22] << 8 | bytes[23] ))
  echo "${width}x${height}"
}
