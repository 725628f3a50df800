-- Run by ardour7-lua: a session with the gate on a track, controls set by the host, saved,
-- closed and loaded again, then bypassed. With PALLIX_SAVED_SESSION set, the folder holds a
-- session saved before, by any version: it is only loaded, run, saved again and bypassed.
-- Prints the lines check-ardour-session.sh reads; ends the process with a failure if anything is
-- missing.
local uri = "https://ferrin.engineering/plugins/pallix-gate"
local folder = arg and arg[1] or os.getenv ("PALLIX_SESSION")

local function fail (why) print ("FAIL " .. why) os.exit (1) end

-- The host's own numbering of the gate's input controls, by label.
local function controls (insert)
  local plugin, found, n = insert:plugin (0), {}, 0
  for i = 0, plugin:parameter_count () - 1 do
    if plugin:parameter_is_control (i) and plugin:parameter_is_input (i) then
      local _, d = plugin:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
      found[d[2].label] = n
      n = n + 1
    end
  end
  return found
end

local function create_and_save ()
  if not create_session (folder, "gate", 48000) then fail ("no session") end
  local track = Session:new_audio_track (2, 2, nil, 1, "gate", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
  local gate = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
  if gate:isnil () then fail ("plug-in not found") end
  if track:add_processor_by_index (gate, 0, nil, true) ~= 0 then fail ("not added") end
  local set = controls (gate:to_insert ())
  ARDOUR.LuaAPI.set_processor_param (gate, set["Threshold"], -20)
  ARDOUR.LuaAPI.set_processor_param (gate, set["Style"], 2)
  ARDOUR.LuaAPI.set_processor_param (gate, set["Lookahead"], 5)
  -- The latency port follows the lookahead on the plug-in's next blocks, which the engine runs
  -- in its own time: wait for them, up to ten seconds.
  for _ = 1, 100 do
    if gate:signal_latency () == 240 then break end
    ARDOUR.LuaAPI.usleep (100000)
  end
  print ("LATENCY " .. gate:signal_latency ())
  Session:save_state ("", false, false, false, false, false)
  close_session ()
end

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:start ()
if not os.getenv ("PALLIX_SAVED_SESSION") then create_and_save () end

if not load_session (folder, "gate") then fail ("not loaded") end
local loaded = Session:route_by_name ("gate"):nth_plugin (0)
if loaded:isnil () then fail ("plug-in gone after loading") end
-- A second of the engine's cycles (up to twenty seconds on a busy machine): control values the
-- restore left stale would reach the plug-in in these.
local start = AudioEngine:processed_samples ()
for _ = 1, 200 do
  if AudioEngine:processed_samples () - start >= 48000 then break end
  ARDOUR.LuaAPI.usleep (100000)
end
local read = controls (loaded:to_insert ())
for _, label in ipairs ({ "Threshold", "Style", "Lookahead", "Range" }) do
  print ("VALUE " .. label .. " " .. ARDOUR.LuaAPI.get_processor_param (loaded, read[label]))
end
print ("LATENCY " .. loaded:signal_latency ())
-- What the plug-in holds after those cycles, for the check to read.
Session:save_state ("", false, false, false, false, false)

-- Ardour's bypass button: with an lv2:enabled port it bypasses inside the plug-in, which stays
-- active and keeps its latency.
loaded:to_insert ():enable (false)
print ("BYPASSED enabled=" .. ARDOUR.LuaAPI.get_processor_param (loaded, read["Enabled"])
       .. " active=" .. tostring (loaded:active ()) .. " latency=" .. loaded:signal_latency ())
close_session ()
print ("DONE")
