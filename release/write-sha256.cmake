# Writes the SHA-256 of FILE to OUTPUT in the form sha256sum prints and
# checks ("<hex>  <name>"), with the file's name alone.
#
#   cmake -D FILE=path -D OUTPUT=path -P write-sha256.cmake
file(SHA256 "${FILE}" sum)
get_filename_component(name "${FILE}" NAME)
file(WRITE "${OUTPUT}" "${sum}  ${name}\n")
