# The JACK server on its dummy driver that the scripts recording the standalone program give it
# as its audio device, with the program's settings that choose it; sourced by those scripts.

# Writes settings into $HOME that send the program's audio to the JACK server, whatever other
# devices the machine has.
chooseJackDevice() {
    mkdir -p "$HOME/.config/daw-Tulo"
    cat > "$HOME/.config/daw-Tulo/daw-Tulo.settings" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                 audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>
  </VALUE>
</PROPERTIES>
XML
}

# Starts a server named $1, of this run's own so that runs side by side never share one, and
# sets jackPid. A loaded machine may keep the program from its cycle for seconds: the server
# waits, in its synchronous mode, for every client's cycle (the asynchronous one plays on and
# drops the late cycles, hits and all, from the recording). False when it does not start.
startJack() {
    export JACK_DEFAULT_SERVER="$1"
    export JACK_NO_AUDIO_RESERVATION=1
    jackd --no-realtime -S -t 20000 -d dummy -r 48000 -p 256 > "$HOME/jackd.log" 2>&1 &
    jackPid=$!
    for _ in $(seq 1 100); do
        jack_lsp > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    jack_lsp > /dev/null 2>&1 && return 0
    echo "the JACK server did not start" >&2
    cat "$HOME/jackd.log" >&2
    return 1
}

# Stops the server. A synchronous server whose client was killed mid-cycle waits for it on its
# way out and never ends: after 5 s it is killed.
stopJack() {
    [ -n "${jackPid:-}" ] || return 0
    kill "$jackPid" 2> /dev/null
    for _ in $(seq 1 50); do
        kill -0 "$jackPid" 2> /dev/null || break
        sleep 0.1
    done
    kill -KILL "$jackPid" 2> /dev/null
    wait "$jackPid" 2> /dev/null
    jackPid=""
}
