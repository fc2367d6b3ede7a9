# Completes the browser page in SITE after the game is linked into it:
# copies the installer, the manifest, the icons and online play's modules
# and client, writes online play's setting (online.json), and the service
# worker with the list of the page's files and a version that is a digest of
# them all, so that any change to the page is a new version for the browsers
# that keep it. Run with cmake -DSOURCE=... -DSITE=... -DVERSION=... [-DBROKER=...] -P.
foreach(name install.js manifest.webmanifest touch.js touch.css replay.js)
  file(COPY_FILE ${SOURCE}/web/${name} ${SITE}/${name} ONLY_IF_DIFFERENT)
endforeach()
file(MAKE_DIRECTORY ${SITE}/icons)
set(files index.html cannonix.js cannonix.wasm install.js manifest.webmanifest touch.js touch.css replay.js)

# Online play: our modules, and mqtt.js as web/package-lock.json pins it,
# installed beside the site (npm/, which the tests use too) and bundled into
# it, so that the page fetches nothing from elsewhere.
set(npm ${SITE}/../npm)
if(NOT EXISTS ${npm}/node_modules/mqtt/dist/mqtt.min.js OR
   ${SOURCE}/web/package-lock.json IS_NEWER_THAN ${npm}/node_modules/.package-lock.json)
  file(MAKE_DIRECTORY ${npm})
  file(COPY_FILE ${SOURCE}/web/package.json ${npm}/package.json)
  file(COPY_FILE ${SOURCE}/web/package-lock.json ${npm}/package-lock.json)
  execute_process(COMMAND npm ci --no-audit --no-fund --ignore-scripts --loglevel=error WORKING_DIRECTORY ${npm}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm ci in ${npm} failed: the page's mqtt.js is missing")
  endif()
endif()
file(MAKE_DIRECTORY ${SITE}/online)
file(COPY_FILE ${npm}/node_modules/mqtt/dist/mqtt.min.js ${SITE}/online/mqtt.min.js ONLY_IF_DIFFERENT)
list(APPEND files online/mqtt.min.js)
# The site's own broker (CANNONIX_WEB_BROKER), which ?broker= overrides.
string(REPLACE "\"" "" BROKER "${BROKER}")
file(CONFIGURE OUTPUT ${SITE}/online.json CONTENT "{\"broker\": \"${BROKER}\"}\n")
list(APPEND files online.json)
file(GLOB modules RELATIVE ${SOURCE}/web ${SOURCE}/web/online/*.js)
list(SORT modules)
foreach(name IN LISTS modules)
  file(COPY_FILE ${SOURCE}/web/${name} ${SITE}/${name} ONLY_IF_DIFFERENT)
  list(APPEND files ${name})
endforeach()
foreach(size 16 32 48 64 128 192 256 512)
  file(COPY_FILE ${SOURCE}/data/icons/cannonix-${size}.png ${SITE}/icons/cannonix-${size}.png ONLY_IF_DIFFERENT)
  list(APPEND files icons/cannonix-${size}.png)
endforeach()

set(digests "")
set(quoted "")
foreach(name IN LISTS files)
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND quoted "'${name}'")
endforeach()
# The worker's own code belongs to the version too.
file(SHA256 ${SOURCE}/web/sw.js digest)
string(APPEND digests "sw.js ${digest}\n")
string(SHA256 digest "${digests}")
string(SUBSTRING ${digest} 0 10 digest)
set(CX_VERSION "${VERSION}-${digest}")
list(JOIN quoted ", " CX_FILES)
configure_file(${SOURCE}/web/sw.js ${SITE}/sw.js @ONLY)
