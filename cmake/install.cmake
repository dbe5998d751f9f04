# `cmake --install`: the executable, its assets, and what a desktop needs to list the game.
install(TARGETS numbloom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${NUMBLOOM_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/numbloom
        PATTERN ".stamps" EXCLUDE PATTERN ".node" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/tools/desktop/org.numbloom.Numbloom.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/tools/desktop/org.numbloom.Numbloom.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${NUMBLOOM_ASSET_DIR}/images/fish_a.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps RENAME org.numbloom.Numbloom.png)
