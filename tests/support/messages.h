// The viewer's fixed start-up messages as they reach standard output: UTF-8
// bytes, each with the line end that puts adds. Every test that expects one
// takes it from here.
#pragma once

const char vertLoadMessage[] = "** B\xc5\x82\xc4\x85"
                               "d \xc5\x82"
                               "adowania pliku *.vert\n";
const char fragLoadMessage[] = "** B\xc5\x82\xc4\x85"
                               "d \xc5\x82"
                               "adowania pliku *.frag\n";
const char textureMessage[] = "blad podczas wczytywania tekstury\n";
// The text carries its own line feed and puts adds one.
const char noOpenGl2Message[] = "OpenGL 2.0 nie jest wspierany\n\n";
// Each followed by the driver's log.
const char compileFailedLine[] = "GL_COMPILE_STATUS ERROR!\n";
const char linkFailedLine[] = "GL_LINK_STATUS ERROR!\n";
