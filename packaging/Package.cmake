# The Debian packages: zendrik (the game) and zendrik-scores (the score
# service), one per install component. `make package` configures a build
# for the prefix /usr with the program in /usr/games, as Debian's games are.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zendrik)
set(CPACK_PACKAGE_VENDOR "Zendrik developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_COMPONENTS_ALL game scores)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZENDRIK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZENDRIK_SITE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries' packages come from dpkg-shlibdeps; what the game
# opens by other means is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME zendrik)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The canvas finds "Times New Roman" through fontconfig as Liberation Serif.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-liberation2")
# Names and fields in other scripts are drawn from whatever font has their
# characters: CJK from Noto, the rest mostly from DejaVu.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-dejavu-core")
# CPack indents the lines after the first.
set(CPACK_COMPONENT_GAME_DESCRIPTION "2D space shooter
Zendrik is a single-player 2D space shooter. You fly a ship at the bottom of
the screen, shoot down waves of enemies that follow scripted paths and fire
back, collect bonuses, and fight through levels of stages to game over or
victory. A good score enters the local top ten and can be sent to an online
score table.")

set(CPACK_DEBIAN_SCORES_PACKAGE_NAME zendrik-scores)
set(CPACK_DEBIAN_SCORES_PACKAGE_SECTION net)
# It proves scores by playing the uploaded replays again with the game's own
# program and data, which must be the very version the players have.
set(CPACK_DEBIAN_SCORES_PACKAGE_DEPENDS "zendrik (= ${PROJECT_VERSION})")
# The site example and the second store.
set(CPACK_DEBIAN_SCORES_PACKAGE_SUGGESTS "nginx, postgresql")
set(CPACK_COMPONENT_SCORES_DESCRIPTION "online score table for Zendrik
zendrik-scores is the small HTTP service that keeps the online score table
of the space shooter Zendrik in an SQLite database: it issues tokens,
accepts scores and shows the best of them as a web page. Each score may come
with the replay of its game, which the service plays again with the game's
own verifier, in a limited process, to mark the score verified. A systemd
unit runs it as a dynamic user with its database in /var/lib/zendrik-scores.")

include(CPack)
